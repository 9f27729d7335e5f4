// The command bridge's page side, the first document-start script of every top-level document:
// it keeps the per-run key in a closure, serialises every call to JSON text and exposes only
// __SHELL_IPC__.invoke(cmd, args, options) → Promise to the scripts that follow it.
// At once it says hello: the shell answers with this document's token, which every call then
// carries; the shell judges a call by the address committed with that token. Calls made before
// the answer wait for it. A document the engine shows again from its back/forward cache says
// hello once more, naming its token, and its calls wait for that answer.
// Everything it uses is captured before any page script runs, so a page that later replaces
// JSON.stringify, Reflect.apply or the engine's handler object cannot see the key: the key only
// ever meets primitive string concatenation and the engine's captured post call.
(function () {
  'use strict';
  // The engine's post call (one per backend): a function from the message text to a promise
  // of the reply text, or null when the engine offers no channel to this document.
  const post = @ENGINE_POST@;
  if (!post || window.__SHELL_IPC__) return;
  const KEY = '@KEY@';
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const then = Promise.prototype.then;
  const NativePromise = Promise;
  const NativeError = Error;
  const isView = ArrayBuffer.isView;
  const toString = Object.prototype.toString;
  const from = Array.from;
  const U8 = Uint8Array;

  const rejected = Promise.reject;
  const listen = EventTarget.prototype.addEventListener;
  const transition = typeof PageTransitionEvent === 'function'
    ? Object.getOwnPropertyDescriptor(PageTransitionEvent.prototype, 'persisted') : undefined;
  const persistedOf = transition && transition.get;
  const slice = String.prototype.slice;
  const startsWith = String.prototype.startsWith;
  // Argument lists reused by every call; only this script ever sees them.
  const AFTER_BRACE = [1];
  const NO_ARGUMENTS = [];

  // What stringify leaves out of an object but writes as null on its own: kept as null, so
  // that the one serialisation of the call below gives what three separate ones gave.
  const orNull = (value) =>
    (value === undefined || typeof value === 'function' || typeof value === 'symbol' ? null : value);

  // The call's members after the key and token, as one JSON text without its opening brace:
  // one serialisation per call. The holder has no prototype, so no page-made toJSON sees it.
  function encodeCall(cmd, args, options) {
    const call = { __proto__: null, cmd: String(cmd) };
    let bytes = null;
    if (args !== null && typeof args === 'object') {
      const tag = apply(toString, args, NO_ARGUMENTS);
      if (tag === '[object ArrayBuffer]') bytes = new U8(args);
      else if (isView(args)) bytes = new U8(args.buffer, args.byteOffset, args.byteLength);
    }
    if (bytes !== null) call.bytes = from(bytes); else call.args = orNull(args);
    call.options = orNull(options);
    return apply(slice, stringify(call), AFTER_BRACE);
  }

  // Every call's opening once the hello is answered (the key and this document's token); the
  // sends that wait for it until then.
  let token = null;
  let opening = null;
  const waiting = [];
  const push = Array.prototype.push;
  function hello(message) {
    apply(then, post(message), [
      (reply) => {
        let answer = null;
        try { answer = parse(reply); } catch (error) { answer = null; }
        if (!answer || !answer.ok || typeof answer.value !== 'string') return;
        token = answer.value;
        // Joined once: a call then adds only its own members.
        opening = '{"key":"' + KEY + '","token":"' + token + '",';
        for (let i = 0; i < waiting.length; i++) waiting[i]();
        waiting.length = 0;
      },
      () => {},
    ]);
  }
  // The hello's members; a document shown again adds the token it was given.
  const HELLO = '{"key":"' + KEY + '","hello":true';
  hello(HELLO + '}');

  // A resolved reply is the value's own JSON text inside the envelope the shell writes,
  // {"ok":true,"value":VALUE}. Reading only VALUE spares building the envelope object on every
  // call; when that text is not one JSON value the reply has some other shape (an error, or
  // more members) and is read whole.
  const RESOLVED_OPENING = ['{"ok":true,"value":'];
  const RESOLVED_VALUE_AT = RESOLVED_OPENING[0].length;
  function resolvedValueText(reply) {
    if (typeof reply !== 'string' || !apply(startsWith, reply, RESOLVED_OPENING)) return null;
    if (reply[reply.length - 1] !== '}') return null;
    return apply(slice, reply, [RESOLVED_VALUE_AT, reply.length - 1]);
  }

  // Shared by every call: the promise of the reply settles the call's promise, with no
  // closures made per call.
  function settle(reply) {
    const valueText = resolvedValueText(reply);
    if (valueText !== null) {
      try { return parse(valueText); } catch (error) { /* not one value: read whole below */ }
    }
    let answer;
    try { answer = parse(reply); } catch (error) { throw new NativeError('malformed reply'); }
    if (answer.ok) return answer.value;
    throw answer.error;
  }
  function fail(error) {
    throw error && error.message !== undefined ? error.message : error;
  }
  const SETTLE = [settle, fail];
  function send(body) {
    return apply(then, post(opening + body), SETTLE);
  }

  // A call with neither arguments nor options (most calls) is the same text every time in a
  // document: it is written once per command, without the serialiser's walk, for the first
  // BARE_LIMIT commands; only the command's name needs quoting. The table has no prototype,
  // so no page-made property is ever read from it.
  const BARE_LIMIT = 64;
  let bareCalls = { __proto__: null };
  let bareCount = 0;
  const bareBody = (cmd) => '"cmd":' + stringify(cmd) + ',"args":{},"options":null}';
  function bareCall(cmd) {
    const known = bareCalls[cmd];
    if (known !== undefined) return known;
    const message = opening + bareBody(cmd);
    if (bareCount < BARE_LIMIT) {
      bareCalls[cmd] = message;
      bareCount++;
    }
    return message;
  }

  // Shown again from the back/forward cache: the shell moved on to other documents meanwhile,
  // so this one asks to be the live one again. Registered before any page script, on the
  // capture phase, so it runs first; only the engine's own event counts.
  if (persistedOf) {
    apply(listen, window, ['pageshow', (event) => {
      if (!event.isTrusted || !apply(persistedOf, event, NO_ARGUMENTS)) return;
      opening = null;
      bareCalls = { __proto__: null };
      bareCount = 0;
      hello(token === null ? HELLO + '}' : HELLO + ',"resume":"' + token + '"}');
    }, true]);
  }

  function invoke(cmd, args, options) {
    const bare = args === undefined && options === undefined && typeof cmd === 'string';
    if (bare && opening !== null) return apply(then, post(bareCall(cmd)), SETTLE);
    let body;
    try {
      body = bare ? bareBody(cmd) : encodeCall(cmd, args === undefined ? {} : args, options);
    } catch (error) {
      return apply(rejected, NativePromise, [error]);
    }
    if (opening !== null) return send(body);
    return new NativePromise((resolve) => { apply(push, waiting, [() => resolve(send(body))]); });
  }

  Object.defineProperty(window, '__SHELL_IPC__', {
    value: Object.freeze({ invoke }), enumerable: false, writable: false, configurable: false,
  });
})();
