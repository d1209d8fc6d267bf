// Bytes as standard Base64, the form in which the shell's services take file contents.
export function base64Of(bytes: Uint8Array): string {
  let binary = ''
  const step = 0x8000 // keeps each fromCharCode call well inside the engine's argument limit
  for (let i = 0; i < bytes.length; i += step) binary += String.fromCharCode(...bytes.subarray(i, i + step))
  return btoa(binary)
}
