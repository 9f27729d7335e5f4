// WebKit's post call for the bridge script: the script message handler with reply, whose
// postMessage returns a promise of the reply text. An expression: the bridge script puts it
// in place of its engine's post call, with the handler's name filled in.
(function () {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers['@HANDLER@'];
  if (!channel) return null;
  // Bound once, so a call makes no argument list and no closure.
  return Reflect.apply(Function.prototype.bind, channel.postMessage, [channel]);
})()
