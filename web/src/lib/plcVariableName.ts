// The page's rule for PLC variable names; the host checks every name again and its rule decides.

/**
 * Parts joined by single dots; each part an ASCII identifier followed by any number of index brackets of
 * comma-separated decimal numbers. No blanks. Apply it to the trimmed name.
 */
export const plcVariableNamePattern =
  /^[A-Za-z_][A-Za-z0-9_]*(?:\[\d+(?:,\d+)*\])*(?:\.[A-Za-z_][A-Za-z0-9_]*(?:\[\d+(?:,\d+)*\])*)*$/

/** Longest variable name the page accepts, checked besides the pattern. */
export const PLC_VARIABLE_NAME_MAX_LENGTH = 240
