// The host's PLC reader: named variables of an Omron PLC over EtherNet/IP.
import { invoke } from './seam'

export interface OmronVariableValue {
  name: string
  dataType: string | null
  value: unknown
  readAtMs: number
  error: string | null
}

/** Reads the named variables; without `timeoutMs` the host's default applies. */
export function readOmronVariables(ip: string, names: string[], timeoutMs?: number): Promise<OmronVariableValue[]> {
  const args: Record<string, unknown> = { ip, names }
  if (timeoutMs !== undefined) args.timeoutMs = timeoutMs
  return invoke<OmronVariableValue[]>('read_omron_variables', args)
}
