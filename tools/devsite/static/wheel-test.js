// Ctrl + mouse wheel must not zoom: the CSS width of the page stays.
(() => {
  const record = window.devsiteRecord;
  const width = window.innerWidth;
  let wheels = 0;
  window.addEventListener('wheel', (e) => {
    wheels += 1;
    setTimeout(() => record('wheel', { ctrl: e.ctrlKey, before: width, after: window.innerWidth, wheels }), 300);
  });
  record('wheel-ready', { width });
})();
