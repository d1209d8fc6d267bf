import { invoke } from './seam'

/** The program's version as the shell reports it ("1.8.0"). */
export function getAppVersion(): Promise<string> {
  return invoke<string>('plugin:app|version')
}
