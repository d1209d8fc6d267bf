// The service pages' pictures from the generator web/generators/service-pictures.gen.mjs, by file name: the build
// serves each under a hashed name below /assets/.
const pictures = import.meta.glob<string>('@generated/service-pictures/assets/*.{png,jpg}', {
  eager: true,
  query: '?url',
  import: 'default',
})

const byName = new Map(
  Object.entries(pictures).map(([source, url]) => [source.slice(source.lastIndexOf('/') + 1), url]),
)

export function servicePicture(file: string): string {
  return byName.get(file) ?? ''
}
