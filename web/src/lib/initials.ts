// A person's initials for avatars: the first letters of the first two words, in capitals; `blank` ("?" unless the
// caller says otherwise) without a name.

export function nameInitials(name: string | null | undefined, blank = '?'): string {
  const words = (name ?? '').trim().split(/\s+/).filter(Boolean)
  if (words.length === 0) return blank
  return words
    .slice(0, 2)
    .map((word) => [...word][0].toLocaleUpperCase('nb'))
    .join('')
}
