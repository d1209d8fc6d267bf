#!/usr/bin/env bash
# Captures one PLC read on loopback and checks what Wireshark's EtherNet/IP and CIP dissectors read from it:
# the commands, the session handle, the sender contexts, the Read Tag service and the symbols we meant.
# Usage: tshark_check.sh <plc_capture_read program>. Exits 77 (skipped) when tshark is not installed.
set -euo pipefail
. "$(dirname "$0")/../support/test_time.sh"
reader="$1"
if ! command -v tshark >/dev/null; then
  echo "tshark is not installed; skipping"
  exit 77
fi

work="$(mktemp -d)"
reader_pid="" capture_pid=""
cleanup() {
  [ -n "$capture_pid" ] && kill "$capture_pid" 2>/dev/null || true
  [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$reader" "$work/port" "$work/go" >"$work/read.out" &
reader_pid=$!
wait_until 10 test -s "$work/port" || true
port="$(cat "$work/port")"

tshark -q -i lo -f "tcp port $port" -w "$work/read.pcapng" 2>"$work/capture.err" &
capture_pid=$!
wait_until 10 grep -q "Capturing on" "$work/capture.err" || true
if ! grep -q "Capturing on" "$work/capture.err"; then
  echo "tshark cannot capture on the loopback interface here (no capture permission?); skipping"
  cat "$work/capture.err"
  exit 77
fi
pause 0.3
touch "$work/go"
wait "$reader_pid"
reader_pid=""
pause 0.5
kill -INT "$capture_pid"
wait "$capture_pid" || true
capture_pid=""

echo "read: $(tr '\n' ';' <"$work/read.out")"
grep -qx "Motor.Speed REAL 1.5" "$work/read.out"
grep -qx "Values\[3\] DINT 42" "$work/read.out"

fields() {
  tshark -r "$work/read.pcapng" -d "tcp.port==$port,enip" -Y "$1" -T fields -E separator='|' "${@:2}" 2>/dev/null
}
actual="$(fields enip -e enip.command -e enip.session -e enip.context -e cip.service -e cip.rr -e cip.symbol \
  -e cip.member -e cip.genstat)"
expected="0x0065|0x00000000|0100000000000000|||||
0x0065|0x11223344|0100000000000000|||||
0x006f|0x11223344|0200000000000000|0x4c|0x00|Motor,Speed||
0x006f|0x11223344|0200000000000000|0xcc|0x01|||0x00
0x006f|0x11223344|0300000000000000|0x4c|0x00|Values|0x00000003|
0x006f|0x11223344|0300000000000000|0xcc|0x01|||0x00
0x0066|0x11223344|0000000000000000|||||"
if [ "$actual" != "$expected" ]; then
  echo "dissected frames differ"
  echo "expected:"; echo "$expected"
  echo "actual:"; echo "$actual"
  exit 1
fi
malformed="$(fields '_ws.malformed || _ws.expert.severity >= error' -e frame.number)"
if [ -n "$malformed" ]; then
  echo "the dissector flags frames $malformed as malformed or in error"
  exit 1
fi
echo "tshark reads the frames as meant"
