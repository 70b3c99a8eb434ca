// The native end of the page bridge, in an isolated script world of the top
// frame: page scripts cannot see the message handler or this code. It relays
// 'zorvane:call' events from the page to native code and the answers back as
// 'zorvane:reply' events. The argument is this launch's token.
(token) => {
  'use strict';
  const handler = window.webkit.messageHandlers.zorvane;
  const doc = document;

  doc.addEventListener('zorvane:call', (event) => {
    if (typeof event.detail !== 'string') return;
    let id;
    try {
      id = JSON.parse(event.detail).id;
    } catch (e) {
      return;
    }
    const answer = (ok, body) =>
      doc.dispatchEvent(new CustomEvent('zorvane:reply', { detail: JSON.stringify({ id, ok, body }) }));
    handler.postMessage(JSON.stringify({ token, call: event.detail })).then(
        (reply) => {
          const parsed = JSON.parse(reply);
          answer(parsed.ok, parsed.body);
        },
        (error) => answer(false, String(error && error.message ? error.message : error)));
  });

  // Native events, delivered by evaluating a call of this in the same world.
  globalThis.zorvaneDeliverEvent = (text) =>
    doc.dispatchEvent(new CustomEvent('zorvane:event', { detail: text }));
}
