#!/usr/bin/env python3
"""Golden values of the autotune demo recording, computed from its formulas apart from the page's code.

Prints, for s = 0, 330 and 600, a few keys per axis rounded to six decimals (halves toward +infinity), as JSON:
the table in demo.test.ts came from this script (python3 demo_golden.py).
"""
import json
import math

def clamp(v): return max(-100.0, min(100.0, v))
def bump(s, c, w, a): return a * math.exp(-0.5 * ((s - c) / w) ** 2)
def frac(x): return x - math.floor(x)
def noise(s, k): return 2 * frac(43758.5453 * math.sin(127.1 * s + 311.7 * k)) - 1
def logistic(x): return 1 / (1 + math.exp(-x))

def events(a, s):
    if a == 0:
        return bump(s, 333, 2.5, -110) + bump(s, 344, 5, 73) + bump(s, 432, 2.5, 48) + bump(s, 550, 3, -43)
    if a == 1:
        return (bump(s, 331, 2.5, -105) + bump(s, 341, 4, 95)
                + 37 * math.sin((s - 350) / 8.8) * (0.7 + 0.3 * math.cos(s / 70))
                + bump(s, 370, 5, -58) + bump(s, 539, 3, -45))
    return bump(s, 337, 1.3, 78) + bump(s, 459, 1.2, 98) - bump(s, 550, 1.7, 35)

def deviation(s, a):
    onset = logistic((s - 330) / 1.5)
    return clamp(onset * ((8, 6, -9)[a] + events(a, s)) + 1.4 * math.sin(0.8 * s + 1.3 * a) + 1.1 * noise(s, a + 1))

def spikes(s, a):
    if a != 2: return 0.0
    return sum(bump(s, 305 + 13.2 * k, 0.65, -110 if k % 3 == 0 else 74) for k in range(22))

def round6(v): return math.floor(v * 1e6 + 0.5) / 1e6

golden = {}
for a, axis in enumerate('XYZ'):
    pd_state = pi_state = 0.0
    for s in range(601):
        engage = logistic((s - 332) / 1.2)
        dev = deviation(s, a)
        speed = clamp(-(dev - deviation(s - 1, a)) * (1.1, 1.6, 0.5)[a] + spikes(s, a) + noise(s, 10 + a) * (1.2, 2.4, 5)[a])
        wind = clamp((5, 3, -5)[a] + 1.8 * math.sin(s / 32 + a) + 0.6 * noise(s, 20 + a))
        target = engage * ((17, 16, -10)[a] + dev * (0.32, 0.45, 0.2)[a] - speed * (0.17, 0.2, 0.06)[a])
        pd_state += (target - pd_state) * (0.65, 0.5, 0.7)[a]
        pi_state += (pd_state + engage * (6, 5, -2)[a] - pi_state) * (0.5, 0.4, 0.6)[a]
        pd = clamp(pd_state + noise(s, 30 + a) * (2.5, 3, 1.7)[a])
        pi = clamp(pi_state + noise(s, 40 + a) * (4.5, 5.5, 2.7)[a])
        if s in (0, 330, 600):
            golden[f'{s}:{axis}'] = {
                f'{axis}.deviation': round6(dev), f'{axis}.speed': round6(speed), f'{axis}.wind': round6(wind),
                f'{axis}.pd': round6(pd), f'{axis}.pi': round6(pi),
                f'PD.{axis}.D': round6((-17, -15, -4)[a]), f'PI.{axis}.I': round6((0.4, 0.3, 0.4)[a]),
            }
print(json.dumps(golden, indent=1))
