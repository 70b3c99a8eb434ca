// Every stand-in page: report the load, then follow the test's navigation
// requests (GET /__next answers with a URL to go to, or nothing).
(() => {
  const record = (kind, data) => fetch('/__record', {
    method: 'POST', mode: 'no-cors', headers: { 'Content-Type': 'text/plain' },
    body: JSON.stringify(Object.assign({ kind, url: location.href }, data || {})),
  });
  window.devsiteRecord = record;
  record('load', { title: document.title, hasApi: typeof window.__ZORVANE__ === 'object',
                   notificationPermission: window.Notification ? Notification.permission : null });
  setTimeout(() => record('load-later', {
    notificationPermission: window.Notification ? Notification.permission : null }), 300);
  if (window.top !== window) return;
  const poll = async () => {
    try {
      const next = await (await fetch('/__next', { cache: 'no-store' })).text();
      if (next) {
        location.href = next;
        return;
      }
    } catch (e) { /* the site may be restarting */ }
    setTimeout(poll, 150);
  };
  poll();
})();
