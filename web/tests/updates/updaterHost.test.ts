// The updater's failures arrive over the seam as bare texts; the wrapper must hand them on as errors so that the
// version dialog shows the updater's own message (e.g. a refused signature) rather than a generic text.
import { beforeEach, describe, expect, it, vi } from 'vitest'

const seam = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(), stop: vi.fn() }))
vi.mock('@/host/seam', () => ({ invoke: seam.invoke, listen: seam.listen }))

import { checkForAppUpdate, downloadAndInstallUpdate } from '@/host/updater'

const REFUSED = 'Signaturen er laget med en annen nøkkel enn den programmet stoler på.'

beforeEach(() => {
  vi.resetAllMocks()
  seam.listen.mockReturnValue(seam.stop)
})

describe('updater wrapper', () => {
  it("turns a refused install into an error with the updater's text and stops listening for progress", async () => {
    seam.invoke.mockRejectedValue(REFUSED)
    await expect(downloadAndInstallUpdate(() => {})).rejects.toThrow(new Error(REFUSED))
    expect(seam.listen).toHaveBeenCalledWith('updater-progress', expect.any(Function))
    expect(seam.stop).toHaveBeenCalledOnce()
  })

  it('turns a failed check into an error and passes an offer through', async () => {
    seam.invoke.mockRejectedValueOnce('Could not fetch a valid release JSON from the remote')
    await expect(checkForAppUpdate()).rejects.toThrow('Could not fetch a valid release JSON from the remote')
    const offer = { version: '1.9.0', currentVersion: '1.8.0', date: null, body: null }
    seam.invoke.mockResolvedValueOnce(offer)
    expect(await checkForAppUpdate()).toEqual(offer)
  })
})
