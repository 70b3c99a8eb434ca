// Inside a cross-origin iframe: every way towards the native bridge.
(async () => {
  const record = window.devsiteRecord;
  const tries = {};
  tries.webkit = typeof window.webkit;
  tries.api = typeof window.__ZORVANE__;
  try {
    tries.topApi = typeof window.top.__ZORVANE__;
  } catch (e) {
    tries.topApi = e.name;
  }
  try {
    window.top.document.dispatchEvent(new CustomEvent('zorvane:call', {
      detail: JSON.stringify({ id: 999, cmd: 'prevent_sleep', args: {} }) }));
    tries.parentDispatch = 'dispatched';
  } catch (e) {
    tries.parentDispatch = e.name;
  }
  await record('iframe', { tries });
})();
