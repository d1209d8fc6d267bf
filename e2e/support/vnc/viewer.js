// Loads noVNC's CommonJS build into the page with a tiny module loader and connects to the bridge URL given
// in the query. The state goes to window.vncState for the test to poll.
'use strict'
const modules = {}
function load(path) {
  if (modules[path]) return modules[path].exports
  const request = new XMLHttpRequest()
  request.open('GET', path, false)
  request.send()
  if (request.status !== 200) throw new Error('cannot load ' + path)
  const module = { exports: {} }
  modules[path] = module
  const base = new URL(path, location.origin)
  const require = (name) => load(new URL(name, base).pathname)
  new Function('require', 'module', 'exports', request.responseText)(require, module, module.exports)
  return module.exports
}

const RFB = load('/novnc/lib/rfb.js').default
const url = new URLSearchParams(location.search).get('url')
window.vncState = 'connecting'
const rfb = new RFB(document.getElementById('screen'), url, { shared: true })
rfb.addEventListener('connect', () => (window.vncState = 'connected'))
rfb.addEventListener('disconnect', (e) => (window.vncState = e.detail.clean ? 'disconnected' : 'failed'))
window.vncDisconnect = () => rfb.disconnect()
