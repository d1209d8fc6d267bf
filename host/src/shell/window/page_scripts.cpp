#include "shell/window/page_scripts.h"

#include "shell/seam_wire.h"

namespace zelmo::window {

static_assert(shell::max_call_bytes == 4194304 && shell::call_start_bytes == 256, "the relay script names both");

// Messages out as page_messages.h reads them: a call being the page's own {id, cmd, args} (calls without an id are
// one-way), a dialog the text {kind, message} of a dialog the page is about to ask for. A call longer than the host
// reads (counted in bytes, and a UTF-16 unit is at least one byte) is not sent whole: its start tells the host
// which call to refuse, and the page's frames go on without the host taking in megabytes it would refuse.
const std::string_view relay_script = R"JS((() => {
  const handler = window.webkit.messageHandlers.zelmo;
  const maxCallBytes = 4194304;
  const callStartBytes = 256;
  const send = (kind, body) => handler.postMessage(kind + '\n' + window.location.origin + '\n' + body);
  const post = (text) =>
    text.length > maxCallBytes ? send('call-start', text.slice(0, callStartBytes)) : send('call', text);
  document.addEventListener('zelmo-shell-post', (event) => {
    if (typeof event.detail === 'string') post(event.detail);
  }, true);
  document.addEventListener('zelmo-shell-dialog', (event) => {
    if (typeof event.detail === 'string') send('dialog', event.detail);
  }, true);

  // Outside links: a primary click without Meta or Alt on an anchor with an address, that no handler has
  // cancelled, opening a new window (target _blank) or held with Ctrl or Shift, and whose scheme the opener knows.
  // The click is the user's: the pointer's own (trusted), or a script's while the page has the user's activation
  // (a click or key a moment ago); a script on its own opens nothing.
  const openable = ['http:', 'https:', 'mailto:', 'tel:'];
  const byUser = (event) => event.isTrusted || (navigator.userActivation && navigator.userActivation.isActive);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey || !byUser(event)) return;
    const start = event.target instanceof Element ? event.target : event.target && event.target.parentElement;
    const anchor = start && start.closest('a[href]');
    if (!anchor) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(anchor.href, document.baseURI); } catch { return; }
    if (!openable.includes(url.protocol)) return;
    event.preventDefault();
    post(JSON.stringify({ cmd: 'plugin:opener|open_url', args: { url: url.href } }));
  });
})();)JS";

const std::string_view page_bridge_script = R"JS((() => {
  const send = (text) => document.dispatchEvent(new CustomEvent('zelmo-shell-post', { detail: String(text) }));
  const zelmo = Object.freeze({ postMessage: send });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({ messageHandlers: Object.freeze({ zelmo }) }),
    configurable: false,
    writable: false,
  });
  // Each dialog is announced (its kind and its message, as the web view will read it) just before it is asked for.
  for (const kind of ['alert', 'confirm', 'prompt']) {
    const native = window[kind];
    window[kind] = function (...args) {
      const message = args[0] === undefined ? '' : String(args[0]);
      document.dispatchEvent(new CustomEvent('zelmo-shell-dialog', { detail: JSON.stringify({ kind, message }) }));
      return native.apply(window, args);
    };
  }
})();)JS";

const std::string_view frame_guard_script = R"JS((() => {
  if (window === window.top || location.protocol !== 'zelmo:') return;
  if (document.contentType === 'text/html' || document.contentType === 'application/xhtml+xml') window.stop();
})();)JS";

const std::string_view drag_region_script = R"JS((() => {
  const attribute = 'data-vendra-drag-region';
  const call = (cmd) => document.dispatchEvent(new CustomEvent('zelmo-shell-post', {
    detail: JSON.stringify({ cmd, args: {} }),
  }));
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !(event.target instanceof Element) || !event.target.hasAttribute(attribute)) return;
    event.preventDefault();
    call(event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging');
  });
})();)JS";

const std::string_view restored_notice_script = R"JS(((text) => {
  document.getElementById('zelmo-restored-notice')?.remove();
  const notice = document.createElement('div');
  notice.id = 'zelmo-restored-notice';
  notice.setAttribute('role', 'status');
  notice.textContent = text;
  notice.style.cssText = 'position:fixed;top:44px;left:50%;transform:translateX(-50%);z-index:2147483647;' +
    'max-width:min(560px,90vw);padding:10px 16px;border-radius:8px;border:1px solid #38bdf8;' +
    'background:#0f172a;color:#e2e8f0;font:14px/1.4 system-ui,sans-serif;box-shadow:0 4px 16px rgba(0,0,0,.4);' +
    'cursor:pointer';
  notice.addEventListener('click', () => notice.remove());
  document.body.appendChild(notice);
  setTimeout(() => notice.remove(), 12000);
}))JS";

}  // namespace zelmo::window
