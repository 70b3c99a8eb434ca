// alert and confirm as native message boxes.
(() => {
  'use strict';
  const invoke = window.__ZORVANE__.invoke;

  // Shows the box and returns at once; the page's script does not wait.
  window.alert = function alert(message) {
    invoke('plugin:dialog|message', { message: String(message) }).catch(() => {});
  };

  // A promise of true (OK) or false (anything else), not a boolean.
  window.confirm = function confirm(message) {
    return invoke('plugin:dialog|message', { message: String(message), buttons: 'OkCancel' })
        .then((chosen) => chosen === true);
  };
})();
