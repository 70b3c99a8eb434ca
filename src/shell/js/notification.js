// window.Notification over the native notification operations.
(() => {
  'use strict';
  const invoke = window.__ZORVANE__.invoke;
  let permission = 'default';

  function Notification(title, options) {
    const settings = options || {};
    settings.title = title;
    Object.freeze(settings);
    invoke('plugin:notification|notify', { options: settings }).catch(() => {});
  }

  Notification.requestPermission = function requestPermission() {
    return invoke('plugin:notification|request_permission', {}).then((answer) => {
      permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
      return answer;
    });
  };

  Object.defineProperty(Notification, 'permission', {
    enumerable: true,
    get: () => permission,
    set: () => {
      throw new Error('Readonly property');
    },
  });

  Object.defineProperty(window, 'Notification', {
    value: Notification, writable: true, configurable: true, enumerable: false,
  });

  // Settles the starting permission once the script has run; this platform
  // does not ask the native side here.
  Promise.resolve().then(() => {
    permission = permission === 'granted' ? 'granted' : 'denied';
  });
})();
