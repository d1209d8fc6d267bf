export function runGenerators(options?: { from?: string; into?: string; log?: (line: string) => void }): Promise<void>
