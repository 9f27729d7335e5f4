// The page's `Notification`: permission is always granted on the desktop, and a new
// Notification is shown through "plugin:notification|notify". It runs before __SHELL__ is
// created, so it looks the shell up when a notification is made.
(function () {
  'use strict';
  const invoke = (cmd, args) => {
    const shell = window.__SHELL__;
    if (!shell || !shell.core) return Promise.reject(new Error('the shell interface is not available'));
    return shell.core.invoke(cmd, args);
  };
  class Notification extends EventTarget {
    constructor(title, options) {
      super();
      if (arguments.length === 0) throw new TypeError("Failed to construct 'Notification': 1 argument required");
      const opts = options == null ? {} : options;
      if (typeof opts !== 'object') throw new TypeError("Failed to construct 'Notification': options must be an object");
      const text = (value) => (value == null ? '' : String(value));
      Object.defineProperties(this, {
        title: { value: String(title), enumerable: true },
        body: { value: text(opts.body), enumerable: true },
        icon: { value: text(opts.icon), enumerable: true },
        tag: { value: text(opts.tag), enumerable: true },
        data: { value: opts.data === undefined ? null : opts.data, enumerable: true },
      });
      this.onshow = null;
      this.onerror = null;
      this.onclick = null;
      this.onclose = null;
      const request = { title: this.title, body: this.body };
      if (this.icon) request.icon = this.icon;
      // The service picks the id; close() waits for it.
      Object.defineProperty(this, '__shown', {
        value: invoke('plugin:notification|notify', { options: request }).then(
          (id) => { this.__fire('show'); return id; },
          (error) => { this.__fire('error', error); return null; }),
      });
    }
    __fire(type, detail) {
      const event = new Event(type);
      if (detail !== undefined) event.detail = detail;
      const handler = this['on' + type];
      if (typeof handler === 'function') {
        try { handler.call(this, event); } catch (error) { setTimeout(() => { throw error; }); }
      }
      this.dispatchEvent(event);
    }
    close() {
      this.__shown.then((id) => {
        if (id === null) return;
        invoke('plugin:notification|remove_active', { notifications: [id] }).then(
          () => this.__fire('close'), () => {});
      });
    }
    static get permission() { return 'granted'; }
    static get maxActions() { return 0; }
    static requestPermission(callback) {
      if (typeof callback === 'function') setTimeout(() => callback('granted'));
      return Promise.resolve('granted');
    }
  }
  Object.defineProperty(window, 'Notification', {
    value: Notification, writable: true, enumerable: false, configurable: true,
  });
})();
