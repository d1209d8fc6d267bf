// three.js gives every renderer the same lookup texture for its standard material, made once for the whole page.
// A renderer that draws with it listens for the texture's disposal, and the texture is never disposed: so it kept
// every renderer that ever drew with it (its canvas, context and the viewer around them) for as long as the page
// lived. Disposing it when a viewer goes lets each renderer forget it; one still drawing uploads it again (16 × 16).
import { Texture, type Material, type Mesh, type WebGLRenderer } from 'three'

/** Lets go of the shared textures `renderer` drew `meshes` with; call it before their materials are disposed. */
export function releaseSharedTextures(renderer: WebGLRenderer, meshes: Iterable<Mesh>): void {
  for (const mesh of meshes) {
    const material = mesh.material as Material
    const { uniforms } = renderer.properties.get(material) as { uniforms?: Record<string, { value?: unknown }> }
    const lookup = uniforms?.dfgLUT?.value
    if (lookup instanceof Texture) return lookup.dispose()
  }
}
