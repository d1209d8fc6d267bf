// Probes of the window's browser abilities; the window tests call them and read what they recorded.
const record = (window.abilities = { copied: null, pasted: null, downloads: 0 })

document.getElementById('copy').addEventListener('click', () => {
  navigator.clipboard.writeText('Kopiert fra siden ✓').then(
    () => (record.copied = 'ok'),
    (error) => (record.copied = String(error)),
  )
})

// A pasted picture, as the pages take one: from the paste event's files, or, where the engine lists none there
// (WebKitGTK 2.50), from the asynchronous clipboard.
document.getElementById('paste').addEventListener('paste', async (event) => {
  const files = [...(event.clipboardData?.files ?? [])]
  if (files.length) {
    event.preventDefault()
    record.pasted = files.map((f) => ({ road: 'event', type: f.type, size: f.size }))
    return
  }
  const pictures = []
  for (const item of await navigator.clipboard.read()) {
    const type = item.types.find((entry) => entry.startsWith('image/'))
    if (type) pictures.push({ road: 'clipboard', type, size: (await item.getType(type)).size })
  }
  record.pasted = pictures
})

// A link with `download` to a blob or data address, clicked.
window.startDownload = (kind, name, text) => {
  const a = document.createElement('a')
  a.href =
    kind === 'blob'
      ? URL.createObjectURL(new Blob([text], { type: 'text/plain' }))
      : 'data:text/plain;base64,' + btoa(String.fromCharCode(...new TextEncoder().encode(text)))
  a.download = name
  document.body.appendChild(a)
  a.click()
  a.remove()
}

window.followLink = (href) => {
  const a = document.createElement('a')
  a.href = href
  a.textContent = href
  document.body.appendChild(a)
  a.click()
  a.remove()
}

// A red triangle on dark blue, drawn with WebGL; the canvas as PNG and two pixels read back.
window.drawTriangle = () => {
  const canvas = document.getElementById('webgl')
  const gl = canvas.getContext('webgl', { preserveDrawingBuffer: true })
  if (!gl) return { error: 'no WebGL context' }
  const shader = (type, source) => {
    const s = gl.createShader(type)
    gl.shaderSource(s, source)
    gl.compileShader(s)
    return s
  }
  const program = gl.createProgram()
  gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'))
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }'))
  gl.linkProgram(program)
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return { error: gl.getProgramInfoLog(program) }
  gl.useProgram(program)
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer())
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.8, -0.8, 0.8, -0.8, 0.0, 0.8]), gl.STATIC_DRAW)
  const at = gl.getAttribLocation(program, 'p')
  gl.enableVertexAttribArray(at)
  gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0)
  gl.clearColor(0.06, 0.09, 0.16, 1.0)
  gl.clear(gl.COLOR_BUFFER_BIT)
  gl.drawArrays(gl.TRIANGLES, 0, 3)
  const pixel = (x, y) => {
    const out = new Uint8Array(4)
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out)
    return [...out]
  }
  return { centre: pixel(80, 50), corner: pixel(2, 117), png: canvas.toDataURL('image/png') }
}

// A WebSocket to the given loopback port: sends one text and answers what comes back.
window.echoOverWebSocket = (port, text) =>
  new Promise((resolve) => {
    let socket
    try {
      socket = new WebSocket(`ws://127.0.0.1:${port}/`)
    } catch (error) {
      resolve({ error: String(error) })
      return
    }
    socket.onopen = () => socket.send(text)
    socket.onmessage = (event) => {
      resolve({ echo: event.data })
      socket.close()
    }
    socket.onerror = () => resolve({ error: 'WebSocket error' })
  })

// A one-page PDF with a red square (red_square.pdf), shown from a blob address in an iframe.
// The page's road to the shell's services, as the page's own seam module speaks it.
const pendingCalls = new Map()
let nextCallId = 1
window.__zelmoSeamDeliver = (text) => {
  const message = JSON.parse(text)
  const call = pendingCalls.get(message.id)
  if (!call) return
  pendingCalls.delete(message.id)
  if (message.ok) call.resolve(message.value)
  else call.reject(new Error(String(message.error)))
}
const invoke = (cmd, args) =>
  new Promise((resolve, reject) => {
    const id = nextCallId++
    pendingCalls.set(id, { resolve, reject })
    window.webkit.messageHandlers.zelmo.postMessage(JSON.stringify({ id, cmd, args }))
  })

// A fetched PDF shown in a frame as the document preview shows one in the window: held by the shell and loaded
// from the address it answers (the web view's PDF viewer loads nothing from a blob: address).
window.showPdf = async () => {
  const bytes = new Uint8Array(await (await fetch('/red_square.pdf')).arrayBuffer())
  let binary = ''
  for (const byte of bytes) binary += String.fromCharCode(byte)
  const url = await invoke('plugin:preview|hold', { base64: btoa(binary), mimeType: 'application/pdf' })
  const frame = document.createElement('iframe')
  frame.id = 'pdf'
  frame.src = url
  document.body.appendChild(frame)
  return url
}
