// Probes of the window's browser abilities; the window tests call them and read what they recorded.
const record = (window.abilities = { copied: null, pasted: null, downloads: 0 })

document.getElementById('copy').addEventListener('click', () => {
  navigator.clipboard.writeText('Kopiert fra siden ✓').then(
    () => (record.copied = 'ok'),
    (error) => (record.copied = String(error)),
  )
})

document.getElementById('paste').addEventListener('paste', (event) => {
  const files = [...(event.clipboardData?.files ?? [])]
  record.pasted = files.map((f) => ({ name: f.name, type: f.type, size: f.size }))
  if (files.length) event.preventDefault()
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
window.showPdf = async () => {
  const bytes = await (await fetch('/red_square.pdf')).arrayBuffer()
  const frame = document.createElement('iframe')
  frame.id = 'pdf'
  const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }))
  frame.src = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }))
  document.body.appendChild(frame)
  await loaded
  return true
}
