// Token claim decoders. (Stand-in until the session work lands: decodes nothing.)
export function decodeJwtPayload(_token: string | null | undefined): Record<string, unknown> | null {
  return null
}

export function decodeJwtClaims(_token: string | null | undefined): unknown {
  return null
}
