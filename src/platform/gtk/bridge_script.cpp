/*
 * Builds the bridge's page script by copying the template and putting the handler name and the
 * per-run key in place of its @NAME@ and @KEY@ markers. The script does nothing when WebKit offers
 * no handler under that name or when __SHELL_IPC__ already exists. Otherwise it defines
 * __SHELL_IPC__ as a frozen, non-writable, non-configurable property, so neither a second run of
 * the script nor a later page script can replace it.
 */
#include "platform/gtk/bridge_script.hpp"

namespace brivelta::platform::gtk {
namespace {

// Everything the script uses is captured before any page script runs, so a page that later
// replaces JSON.stringify, Reflect.apply or the handler object cannot see the key: the key only
// ever meets primitive string concatenation and the captured native postMessage.
constexpr std::string_view script_template = R"js((function () {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers['@NAME@'];
  if (!channel || window.__SHELL_IPC__) return;
  const KEY = '@KEY@';
  const post = channel.postMessage;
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

  function invoke(cmd, args = {}, options) {
    return new NativePromise((resolve, reject) => {
      let message;
      try {
        const optionsText = options === undefined ? 'null' : stringify(options);
        message = '{"key":"' + KEY + '","cmd":' + stringify(String(cmd)) + ',' +
          encodeArguments(args) + ',"options":' + (optionsText === undefined ? 'null' : optionsText) + '}';
      } catch (error) {
        reject(error);
        return;
      }
      apply(then, apply(post, channel, [message]), [
        (reply) => {
          let answer;
          try { answer = parse(reply); } catch (error) { reject(new NativeError('malformed reply')); return; }
          if (answer.ok) resolve(answer.value); else reject(answer.error);
        },
        (error) => reject(error && error.message !== undefined ? error.message : error),
      ]);
    });
  }

  Object.defineProperty(window, '__SHELL_IPC__', {
    value: Object.freeze({ invoke }), enumerable: false, writable: false, configurable: false,
  });
})();
)js";

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // Each search resumes just past the inserted text, so every occurrence of the marker is
    // filled, and a replacement that contains the marker is never scanned again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

// The key goes unescaped inside a single-quoted script literal, so it must hold no quote,
// backslash or line break; 64 hex digits hold none of these.
std::string bridge_script(std::string_view key) {
    std::string script(script_template);
    // The name is filled before the key, so text inside the key is never searched for @NAME@.
    replace_all(script, "@NAME@", bridge_handler_name);
    replace_all(script, "@KEY@", key);
    return script;
}

}  // namespace brivelta::platform::gtk
