// The hot-key interface: __SHELL__.globalShortcut over "plugin:global-shortcut|…".
(function () {
  'use strict';
  const shell = window.__SHELL__;
  if (!shell || shell.globalShortcut) return;
  const call = (name, args) => shell.core.invoke('plugin:global-shortcut|' + name, args);
  const list = (shortcuts) => (Array.isArray(shortcuts) ? shortcuts : [shortcuts]);
  Object.defineProperty(shell, 'globalShortcut', {
    value: Object.freeze({
      isRegistered: (shortcut) => call('is_registered', { shortcut }),
      // The page's handler is not sent: functions do not travel; presses would come back as
      // events, which the shell never grants to pages.
      register: (shortcuts) => call('register', { shortcuts: list(shortcuts) }),
      unregister: (shortcuts) => call('unregister', { shortcuts: list(shortcuts) }),
      unregisterAll: () => call('unregister_all', {}),
    }),
    enumerable: true, writable: false, configurable: false,
  });
})();
