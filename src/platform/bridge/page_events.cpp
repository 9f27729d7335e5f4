#include "platform/bridge/page_events.hpp"

namespace brivelta::platform::bridge {

void dispatch_page_event(Webview& view, const PageListener& listener, const Json& payload) {
    const Json message{
        {"family", listener.family}, {"event", listener.event}, {"id", listener.id}, {"payload", payload}};
    // ASCII-only JSON is a valid script expression, so the payload cannot break out of it.
    (void)view.eval("window.__SHELL_EVENTS__&&window.__SHELL_EVENTS__.dispatch(" +
                    message.dump(-1, ' ', true, Json::error_handler_t::replace) + ")");
}

}  // namespace brivelta::platform::bridge
