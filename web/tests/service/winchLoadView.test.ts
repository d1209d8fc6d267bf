import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import WinchLoadCalcView from '@/features/service/WinchLoadCalcView.vue'

const writeText = vi.fn<(text: string) => Promise<void>>()
const alertBox = vi.fn()

beforeEach(() => {
  vi.useFakeTimers()
  writeText.mockReset().mockResolvedValue(undefined)
  alertBox.mockReset()
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true })
  vi.stubGlobal('alert', alertBox)
})

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

const copyButton = (view: VueWrapper) => view.get('.wc-copy')
const methodCard = (view: VueWrapper, title: string) =>
  view.findAll('.wc-method-card').find((c) => c.text().includes(title))!
const pointFields = (view: VueWrapper) => view.findAll('.wc-multi-point input')

async function fillTwoPoint(view: VueWrapper, raw4: string, raw10: string) {
  await view.get('#wc-raw4').setValue(raw4)
  await view.get('#wc-raw10').setValue(raw10)
}

describe('the winch load calculator page', () => {
  it('opens waiting in two-point mode, becomes ready on the second reading, and copies the table', async () => {
    const view = mount(WinchLoadCalcView)
    expect(methodCard(view, '4T + 10T').attributes('aria-pressed')).toBe('true')
    expect(methodCard(view, 'Alle fra 0–10T').attributes('aria-pressed')).toBe('false')
    expect(view.get('.wc-status').text()).toContain('Venter på måleverdier')
    expect(view.get('.wc-empty').text()).toContain('Ingen resultater ennå')
    expect(copyButton(view).attributes('disabled')).toBeDefined()
    expect(view.get('.wc-count').text()).toBe('0 verdier')

    await fillTwoPoint(view, '4043', '9066')
    expect(view.get('.wc-status').text()).toContain('Beregning klar')
    expect(view.get('.wc-equation code').text()).toBe('RAW = 837,1667 × T + 694,33')
    expect(view.findAll('.wc-table tbody tr').map((tr) => tr.findAll('td').map((td) => td.text()))).toHaveLength(11)
    expect(view.get('.wc-count').text()).toBe('9 verdier')

    await copyButton(view).trigger('click')
    await flushPromises()
    expect(writeText).toHaveBeenCalledTimes(1)
    expect(writeText.mock.calls[0]![0].split('\n')).toHaveLength(12)
    expect(copyButton(view).text()).toBe('Kopiert!')
    vi.advanceTimersByTime(1999)
    await flushPromises()
    expect(copyButton(view).text()).toBe('Kopiert!')
    vi.advanceTimersByTime(1)
    await flushPromises()
    expect(copyButton(view).text()).toBe('Kopier til Excel')
    expect(alertBox).not.toHaveBeenCalled()
  })

  it('a refused clipboard shows the alert and leaves the label', async () => {
    writeText.mockRejectedValue(new DOMException('refused', 'NotAllowedError'))
    const view = mount(WinchLoadCalcView)
    await fillTwoPoint(view, '4043', '9066')
    await copyButton(view).trigger('click')
    await flushPromises()
    expect(alertBox).toHaveBeenCalledWith('Kunne ikke kopiere resultatene.')
    expect(copyButton(view).text()).toBe('Kopier til Excel')
  })

  it("keeps both methods' readings across switches, and resets only the current one", async () => {
    const view = mount(WinchLoadCalcView)
    await fillTwoPoint(view, '4043', '9066')
    await methodCard(view, 'Alle fra 0–10T').trigger('click')
    expect(methodCard(view, 'Alle fra 0–10T').attributes('aria-pressed')).toBe('true')
    const fields = pointFields(view)
    expect(fields).toHaveLength(17)
    expect(fields[1]!.attributes('aria-label')).toBe('Råverdi ved 0,5 tonn')
    for (const [index, field] of fields.entries()) await field.setValue(String(1000 + index))
    await methodCard(view, '4T + 10T').trigger('click')
    expect((view.get('#wc-raw4').element as HTMLInputElement).value).toBe('4043')

    await methodCard(view, 'Alle fra 0–10T').trigger('click')
    expect(pointFields(view).map((f) => (f.element as HTMLInputElement).value)).toEqual(
      Array.from({ length: 17 }, (_, i) => String(1000 + i)),
    )
    await view.get('.wc-reset').trigger('click')
    expect(pointFields(view).every((f) => (f.element as HTMLInputElement).value === '')).toBe(true)
    await methodCard(view, '4T + 10T').trigger('click')
    expect((view.get('#wc-raw4').element as HTMLInputElement).value).toBe('4043')
    expect((view.get('#wc-raw10').element as HTMLInputElement).value).toBe('9066')
  })

  it('with 16 of 17 readings shows the progress, waits, and does not copy', async () => {
    const view = mount(WinchLoadCalcView)
    await methodCard(view, 'Alle fra 0–10T').trigger('click')
    const fields = pointFields(view)
    for (const [index, field] of fields.entries()) await field.setValue(index === 5 ? 'tolv' : String(1000 + index))
    expect(view.get('.wc-progress-count').text()).toBe('16 / 17')
    expect(view.get<HTMLElement>('.wc-progress-bar').element.style.width).toBe(`${(16 / 17) * 100}%`)
    expect(view.get('.wc-status').text()).toContain('Fyll inn alle 17 råverdiene.')
    expect(copyButton(view).attributes('disabled')).toBeDefined()

    await fields[5]!.setValue('1005')
    expect(view.get('.wc-status').text()).toContain('Alle 17 målepunktene er registrert.')
    expect(view.get('.wc-summary').text()).toContain('Regresjon')
    expect(view.get('.wc-summary').text()).toContain('Tilpasningsgrad')
    // The readings themselves are not listed in the results in this mode.
    expect(view.findAll('.wc-table tbody tr')).toHaveLength(9)
  })
})
