// The viewer as first described, for comparison: the model parsed on the page's thread and a frame drawn on every
// animation frame for as long as the page lives. The same scene, parse, preparation and camera as the page's viewer.
import { DirectionalLight, HemisphereLight, PerspectiveCamera, Scene, WebGLRenderer } from 'three'
import { OrbitControls } from 'three/addons/controls/OrbitControls.js'
import { fitCamera, FIELD_OF_VIEW, parseObjText, prepareModel } from '@/features/products/viewer/objModel'

export async function start(src: string, host: HTMLElement, shown: () => void): Promise<void> {
  const renderer = new WebGLRenderer({ antialias: true, alpha: true })
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2))
  renderer.setSize(host.clientWidth, host.clientHeight)
  host.appendChild(renderer.domElement)
  const scene = new Scene()
  const camera = new PerspectiveCamera(FIELD_OF_VIEW, host.clientWidth / host.clientHeight, 0.01, 1000)
  scene.add(new HemisphereLight(0xffffff, 0x33445c, 3))
  const sun = new DirectionalLight(0xffffff, 3)
  sun.position.set(4, 7, 5)
  scene.add(sun)
  const controls = new OrbitControls(camera, renderer.domElement)
  controls.enableDamping = true
  let first = true
  const loop = () => {
    requestAnimationFrame(loop)
    controls.update()
    renderer.render(scene, camera)
  }
  loop()
  const text = await (await fetch(src)).text()
  const { model, size } = prepareModel(parseObjText(text), () => undefined)
  scene.add(model)
  fitCamera(camera, controls, size)
  requestAnimationFrame(() => {
    if (first) shown()
    first = false
  })
}
