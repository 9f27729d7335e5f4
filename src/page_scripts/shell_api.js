// The page interface: creates __SHELL__ in every top-level document of the window.
// core.invoke hands a command to the bridge (__SHELL_IPC__, set up just before this script);
// the families below are thin wrappers over the built-in commands "plugin:FAMILY|NAME".
(function () {
  'use strict';
  if (window.__SHELL__ || !window.__SHELL_IPC__) return;
  const ipc = window.__SHELL_IPC__;
  const freeze = Object.freeze;
  const define = (target, name, value) =>
    Object.defineProperty(target, name, { value, enumerable: true, writable: false, configurable: false });

  // Left out, the arguments are the empty object: the bridge writes that call without
  // building one.
  function invoke(cmd, args, options) {
    return ipc.invoke(cmd, args, options);
  }
  const call = (family, name, args) => invoke('plugin:' + family + '|' + name, args || undefined);
  // An underscore before a small letter goes and the letter is capitalised. Written out rather
  // than as a replace with a pattern: this runs for every name before the page's first script,
  // and the engine's first pattern replace with a callback costs milliseconds there.
  function camel(name) {
    let out = '';
    for (let i = 0; i < name.length; i++) {
      const next = name[i + 1];
      if (name[i] === '_' && next >= 'a' && next <= 'z') {
        out += next.toUpperCase();
        i++;
      } else {
        out += name[i];
      }
    }
    return out;
  }

  // A family whose functions take one optional object of arguments.
  function family(word, names, extra) {
    const members = {};
    for (const name of names) members[camel(name)] = (args) => call(word, name, args);
    return freeze(Object.assign(members, extra || {}));
  }

  // Events: listeners live in the page; the event service knows who listens to what so that
  // emit and emit_to (from any page or from the shell) reach them through dispatch(). Other
  // services (notifications) deliver the same way, and each counts its listener ids on its own,
  // so a handler is kept under its family word and id together.
  // The map's methods are captured now, before any page script could replace them and so
  // see what a delivery carries.
  const listeners = new Map();
  const apply = Reflect.apply;
  const { get: mapGet, set: mapSet, delete: mapDelete } = Map.prototype;
  const key = (family, id) => family + '|' + id;
  function hold(family, id, event, deliver) {
    apply(mapSet, listeners, [key(family, id), { event, deliver }]);
    return () => { apply(mapDelete, listeners, [key(family, id)]); };
  }
  const events = freeze({
    async listen(event, handler, options) {
      if (typeof handler !== 'function') throw new TypeError('listen needs a function');
      const target = options && options.target;
      const id = await call('event', 'listen', { event, target });
      hold('event', id, event, (message) =>
        handler(freeze({ event: message.event, id: message.id, payload: message.payload })));
      return () => events.unlisten(event, id);
    },
    async once(event, handler, options) {
      let unlisten = null;
      unlisten = await events.listen(event, (message) => {
        if (unlisten) unlisten();
        handler(message);
      }, options);
      return unlisten;
    },
    unlisten(event, id) {
      apply(mapDelete, listeners, [key('event', id)]);
      return call('event', 'unlisten', { event, event_id: id });
    },
    emit: (event, payload) => call('event', 'emit', { event, payload }),
    emitTo: (target, event, payload) => call('event', 'emit_to', { target, event, payload }),
  });
  Object.defineProperty(window, '__SHELL_EVENTS__', {
    value: freeze({
      dispatch(message) {
        if (!message) return;
        const entry = apply(mapGet, listeners, [key(message.family, message.id)]);
        if (!entry || entry.event !== message.event) return;
        try { entry.deliver(message); }
        catch (error) { setTimeout(() => { throw error; }); }
      },
    }),
    enumerable: false, writable: false, configurable: false,
  });
  // hold() is for the interface scripts that come after this one (notification_api.js), never
  // for the page: a page holding handlers under a service's ids would hear what was meant for
  // the listeners the shell's scripts registered. It is handed over on a property that the
  // last interface script takes and deletes, before any page script runs.
  Object.defineProperty(window, '__SHELL_EVENTS_HOLD__', {
    value: hold, enumerable: false, writable: false, configurable: true,
  });

  const path = freeze({
    basename: (p, ext) => call('path', 'basename', { path: p, ext }),
    dirname: (p) => call('path', 'dirname', { path: p }),
    extname: (p) => call('path', 'extname', { path: p }),
    isAbsolute: (p) => call('path', 'is_absolute', { path: p }),
    join: (...paths) => call('path', 'join', { paths }),
    normalize: (p) => call('path', 'normalize', { path: p }),
    resolve: (...paths) => call('path', 'resolve', { paths }),
    resolveDirectory: (directory, p) => call('path', 'resolve_directory', { directory, path: p }),
  });

  const shell = {};
  define(shell, 'core', freeze({ invoke }));
  define(shell, 'app', family('app', ['bundle_type', 'identifier', 'name', 'shell_version',
    'supports_multiple_windows', 'version'], {
    registerListener: (event, handler) => call('app', 'register_listener', { event, handler }),
    removeListener: (event, id) => call('app', 'remove_listener', { event, id }),
  }));
  define(shell, 'event', events);
  define(shell, 'window', family('window', ['activity_name', 'available_monitors',
    'current_monitor', 'cursor_position', 'get_all_windows', 'inner_position', 'inner_size',
    'internal_toggle_maximize', 'is_always_on_top', 'is_closable', 'is_decorated', 'is_enabled',
    'is_focused', 'is_fullscreen', 'is_maximizable', 'is_maximized', 'is_minimizable',
    'is_minimized', 'is_resizable', 'is_visible', 'monitor_from_point', 'outer_position',
    'outer_size', 'primary_monitor', 'scale_factor', 'scene_identifier', 'set_focus', 'show',
    'theme', 'title']));
  define(shell, 'webview', family('webview', ['get_all_webviews', 'internal_toggle_devtools',
    'webview_position', 'webview_size']));
  define(shell, 'path', path);
  // The hot-key and notification interfaces add their members next; nothing may replace the
  // members above.
  Object.defineProperty(window, '__SHELL__', {
    value: shell, enumerable: true, writable: false, configurable: false,
  });
})();
