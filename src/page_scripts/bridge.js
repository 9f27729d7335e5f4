// The command bridge's page side, the first document-start script of every top-level document:
// it keeps the per-run key in a closure, serialises every call to JSON text and exposes only
// __SHELL_IPC__.invoke(cmd, args, options) → Promise to the scripts that follow it.
// At once it says hello: the shell answers with this document's token, which every call then
// carries; the shell judges a call by the address committed with that token. Calls made before
// the answer wait for it.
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

  function encodeArguments(args) {
    if (args !== null && typeof args === 'object') {
      const tag = apply(toString, args, []);
      if (tag === '[object ArrayBuffer]') return '"bytes":' + stringify(from(new U8(args)));
      if (isView(args)) {
        return '"bytes":' + stringify(from(new U8(args.buffer, args.byteOffset, args.byteLength)));
      }
    }
    const text = stringify(args === undefined ? {} : args);
    return '"args":' + (text === undefined ? 'null' : text);
  }

  // This document's token once the hello is answered; the sends that wait for it until then.
  let token = null;
  const waiting = [];
  const push = Array.prototype.push;
  apply(then, post('{"key":"' + KEY + '","hello":true}'), [
    (reply) => {
      let answer = null;
      try { answer = parse(reply); } catch (error) { answer = null; }
      if (!answer || !answer.ok || typeof answer.value !== 'string') return;
      token = answer.value;
      for (let i = 0; i < waiting.length; i++) waiting[i]();
      waiting.length = 0;
    },
    () => {},
  ]);

  function invoke(cmd, args = {}, options) {
    return new NativePromise((resolve, reject) => {
      let body;
      try {
        const optionsText = options === undefined ? 'null' : stringify(options);
        body = '"cmd":' + stringify(String(cmd)) + ',' +
          encodeArguments(args) + ',"options":' + (optionsText === undefined ? 'null' : optionsText) + '}';
      } catch (error) {
        reject(error);
        return;
      }
      const send = () => send_now(body, resolve, reject);
      if (token === null) apply(push, waiting, [send]); else send();
    });
  }

  function send_now(body, resolve, reject) {
    const message = '{"key":"' + KEY + '","token":"' + token + '",' + body;
    apply(then, post(message), [
      (reply) => {
        let answer;
        try { answer = parse(reply); } catch (error) { reject(new NativeError('malformed reply')); return; }
        if (answer.ok) resolve(answer.value); else reject(answer.error);
      },
      (error) => reject(error && error.message !== undefined ? error.message : error),
    ]);
  }

  Object.defineProperty(window, '__SHELL_IPC__', {
    value: Object.freeze({ invoke }), enumerable: false, writable: false, configurable: false,
  });
})();
