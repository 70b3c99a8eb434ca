// Drives the page bridge from a page and records what comes back.
(async () => {
  const api = window.__ZORVANE__;
  const record = window.devsiteRecord;
  const outcome = async (promise) => {
    try {
      return { ok: true, value: await promise };
    } catch (e) {
      return { ok: false, error: e };
    }
  };
  const suite = new URLSearchParams(location.search).get('suite') || 'full';
  if (!api) {
    await record('bridge', { suite, noApi: true });
    return;
  }
  const results = {
    prevent_sleep: await outcome(api.invoke('prevent_sleep')),
    allow_sleep: await outcome(api.invoke('allow_sleep', {})),
  };
  if (suite === 'full') {
    results.progress_missing = await outcome(api.invoke('set_export_progress', {}));
    results.progress_wrong_type = await outcome(api.invoke('set_export_progress', { progress: 'half' }));
    results.progress_bytes = await outcome(api.invoke('set_export_progress', new Uint8Array([1, 2])));
    results.unknown_command = await outcome(api.invoke('no_such_command', {}));
    results.window_state = await outcome(api.invoke('plugin:window-state|save_window_state', { flags: 63 }));
    results.bad_event_name = await outcome(api.listen('bad event!', () => {}));
    results.opener_file = await outcome(api.opener.openUrl('file:///etc/passwd'));
    // An event emitted by the page reaches its own listener through the bus.
    let echo;
    const echoed = new Promise((resolve) => { echo = resolve; });
    await api.listen('devsite-echo', (e) => echo(e.payload));
    results.emit = await outcome(api.emit('devsite-echo', { n: 7 }));
    results.echo = await Promise.race([echoed, new Promise((r) => setTimeout(() => r('timeout'), 3000))]);
    results.notification_permission = Notification.permission;
    try {
      Notification.permission = 'granted';
      results.permission_assign = 'no error';
    } catch (e) {
      results.permission_assign = e.message;
    }
    // Native events: the test presses the recording shortcut.
    await api.listen('record-toggle', (e) => record('record-toggle', { payload: e.payload }));
  }
  await record('bridge', { suite, results });
  if (suite === 'full') {
    // Links: _blank goes to the opener; the test's stand-in handler records it.
    const link = document.getElementById('blank-link');
    link.click();
    await record('clicked-blank', {});
  }
})();
