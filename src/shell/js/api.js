// The page-side global API object. Runs at document start in the top frame of
// the main window, in the page's own world. Calls travel as DOM events with
// string details to the native relay, which answers the same way.
(() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__ZORVANE__')) return;

  // Keep our own references: page scripts that run later may replace these.
  const doc = document;
  const CustomEventCtor = CustomEvent;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const addListener = EventTarget.prototype.addEventListener;
  const stringify = JSON.stringify;
  const parse = JSON.parse;

  const pending = new Map();
  let nextCallId = 1;

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = nextCallId++;
      pending.set(id, { resolve, reject });
      const call = { id, cmd: String(cmd) };
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const view = args instanceof ArrayBuffer ? new Uint8Array(args)
            : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        call.bytes = toBase64(view);
      } else {
        call.args = args === undefined ? {} : args;
      }
      let detail;
      try {
        detail = stringify(call);
      } catch (e) {
        pending.delete(id);
        reject(String(e));
        return;
      }
      dispatch.call(doc, new CustomEventCtor('zorvane:call', { detail }));
    });
  }

  addListener.call(doc, 'zorvane:reply', (event) => {
    if (typeof event.detail !== 'string') return;
    const reply = parse(event.detail);
    const waiting = pending.get(reply.id);
    if (!waiting) return;
    pending.delete(reply.id);
    if (reply.ok) waiting.resolve(reply.body === '' ? null : parse(reply.body));
    else waiting.reject(reply.body);
  });

  // Page listeners: registered natively first (which the permission set
  // decides), then kept here; native events arrive as 'zorvane:event'.
  const listeners = new Map();

  async function listen(event, handler) {
    const id = await invoke('plugin:event|listen', { event });
    listeners.set(id, { event, handler });
    return () => unlisten(event, id);
  }

  async function unlisten(event, eventId) {
    listeners.delete(eventId);
    return invoke('plugin:event|unlisten', { event, eventId });
  }

  async function emit(event, payload) {
    return invoke('plugin:event|emit', { event, payload: payload === undefined ? null : payload });
  }

  addListener.call(doc, 'zorvane:event', (event) => {
    if (typeof event.detail !== 'string') return;
    const message = parse(event.detail);
    for (const [id, entry] of listeners) {
      if (entry.event !== message.event) continue;
      try {
        entry.handler({ event: message.event, id, payload: message.payload });
      } catch (e) {
        setTimeout(() => { throw e; });
      }
    }
  });

  const op = (area, name) => (args) => invoke(`plugin:${area}|${name}`, args);

  const api = Object.freeze({
    core: Object.freeze({ invoke }),
    event: Object.freeze({ listen, unlisten, emit }),
    invoke, listen, unlisten, emit,
    autostart: Object.freeze({
      enable: () => op('autostart', 'enable')({}),
      disable: () => op('autostart', 'disable')({}),
      isEnabled: () => op('autostart', 'is_enabled')({}),
    }),
    clipboardManager: Object.freeze({
      readText: () => op('clipboard', 'read_text')({}),
      writeText: (text) => op('clipboard', 'write_text')({ text: String(text) }),
    }),
    deepLink: Object.freeze({
      getCurrent: () => op('deep-link', 'get_current')({}),
      onOpenUrl: (handler) => listen('deep-link://new-url', (e) => handler(e.payload)),
    }),
    dialog: Object.freeze({
      message: (message, options) => op('dialog', 'message')(Object.assign({}, options, { message: String(message) })),
      ask: (message, options) => op('dialog', 'message')(Object.assign({ buttons: 'YesNo' }, options, { message: String(message) })),
      confirm: (message, options) => op('dialog', 'message')(Object.assign({ buttons: 'OkCancel' }, options, { message: String(message) })),
      open: (options) => op('dialog', 'open')({ options: options || {} }),
      save: (options) => op('dialog', 'save')({ options: options || {} }),
    }),
    globalShortcut: Object.freeze({
      register: (shortcut) => op('global-shortcut', 'register')({ shortcut }),
      unregister: (shortcut) => op('global-shortcut', 'unregister')({ shortcut }),
      isRegistered: (shortcut) => op('global-shortcut', 'is_registered')({ shortcut }),
    }),
    notification: Object.freeze({
      isPermissionGranted: () => op('notification', 'is_permission_granted')({}),
      requestPermission: () => op('notification', 'request_permission')({}),
      sendNotification: (options) => op('notification', 'notify')(
          { options: typeof options === 'string' ? { title: options } : options }),
    }),
    opener: Object.freeze({
      openUrl: (url) => op('opener', 'open_url')({ url: String(url) }),
      revealItemInDir: (path) => op('opener', 'reveal_item_in_dir')({ path: String(path) }),
    }),
    windowState: Object.freeze({
      saveWindowState: (flags) => op('window-state', 'save_window_state')({ flags }),
      restoreStateCurrent: (flags) => op('window-state', 'restore_state')({ label: 'main', flags }),
    }),
  });

  Object.defineProperty(window, '__ZORVANE__', { value: api, enumerable: false });
})();
