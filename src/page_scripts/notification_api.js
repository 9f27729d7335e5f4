// The notification interface: __SHELL__.notification. Showing a notification and asking for
// permission go through the page's Notification object (provided by the notification
// service's own script); everything else calls "plugin:notification|…" directly.
(function () {
  'use strict';
  // Taken before anything else, so that no page ever finds it (see shell_api.js).
  const hold = window.__SHELL_EVENTS_HOLD__;
  delete window.__SHELL_EVENTS_HOLD__;
  const shell = window.__SHELL__;
  if (!shell || shell.notification) return;
  const call = (name, args) => shell.core.invoke('plugin:notification|' + name, args || undefined);
  const NotificationClass = window.Notification;

  async function isPermissionGranted() {
    if (NotificationClass && NotificationClass.permission !== 'default') {
      return NotificationClass.permission === 'granted';
    }
    return call('is_permission_granted');
  }
  async function requestPermission() {
    if (NotificationClass && typeof NotificationClass.requestPermission === 'function') {
      return NotificationClass.requestPermission();
    }
    return call('request_permission');
  }
  // The handler stays in the page (a function cannot cross the bridge); the service delivers
  // under the id it returned. Resolves to the function that stops the handler.
  async function registerListener(event, handler) {
    if (typeof handler !== 'function') throw new TypeError('registerListener needs a function');
    const id = await call('register_listener', { event });
    return hold('notification', id, event, (message) => handler(message.payload));
  }
  function sendNotification(options) {
    const opts = typeof options === 'string' ? { title: options } : Object.assign({}, options);
    if (NotificationClass) {
      const { title, ...rest } = opts;
      return new NotificationClass(title === undefined ? '' : title, rest);
    }
    return call('notify', { options: opts });
  }

  Object.defineProperty(shell, 'notification', {
    value: Object.freeze({
      isPermissionGranted,
      requestPermission,
      sendNotification,
      permissionState: () => call('permission_state'),
      checkPermissions: () => call('check_permissions'),
      registerActionTypes: (types) => call('register_action_types', { types }),
      registerListener,
      pending: () => call('get_pending'),
      active: () => call('get_active'),
      cancel: (notifications) => call('cancel', { notifications }),
      cancelAll: () => call('cancel', {}),
      removeActive: (notifications) => call('remove_active', { notifications }),
      removeAllActive: () => call('remove_active', {}),
      batch: (notifications) => call('batch', { notifications }),
      show: (options) => call('show', { options }),
      notify: (options) => call('notify', { options }),
      createChannel: (channel) => call('create_channel', channel),
      removeChannel: (id) => call('delete_channel', { id }),
      channels: () => call('list_channels'),
    }),
    enumerable: true, writable: false, configurable: false,
  });
  // Every interface member is in place now: nothing more may be added to __SHELL__.
  Object.freeze(shell);
})();
