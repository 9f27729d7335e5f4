/*
 * Turns one page message into at most one answer. The JSON is parsed while its nesting depth is
 * recorded. Anything without the matching key is dropped, and too-deep or malformed calls are
 * rejected. Admission then decides whether the page may make the call. Admitted calls go either to
 * the program's command handler or, for built-in ones, to the service of the admitted family.
 * Every routed call ends in a single answer through a Responder; its shared PendingAnswer rejects
 * the call when all copies are destroyed unanswered.
 */
#include "platform/gtk/command_router.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gtk/admission_bridge.hpp"
#include "platform/gtk/bridge_key.hpp"

namespace brivelta::platform::gtk {
namespace {

// Shared by every copy of a call's Responder: answers once, and answers an error when the last
// copy goes without having answered, so the page's promise always settles.
class PendingAnswer {
public:
    // The command name is kept only for the error text sent when the call is dropped.
    PendingAnswer(std::string command, Responder::Sink sink) : command_(std::move(command)), sink_(std::move(sink)) {}
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    // This sends only if no copy answered before. For example, a handler that stores the responder
    // and then lets it go makes the page reject with "Command x was dropped without an answer".
    ~PendingAnswer() {
        answer(false, Json("Command " + command_ + " was dropped without an answer"));
    }
    void answer(bool resolved, Json value) {
        // The atomic exchange lets the first answer win even when two threads answer at once; any
        // later answer is ignored silently.
        if (answered_.exchange(true)) return;
        sink_(resolved, std::move(value));
    }

private:
    std::string command_;
    Responder::Sink sink_;
    std::atomic<bool> answered_{false};
};

// Every copy of the returned Responder shares one PendingAnswer, so the drop error fires only when
// the last copy is destroyed.
Responder responder_for(std::string command, Responder::Sink sink) {
    auto pending = std::make_shared<PendingAnswer>(std::move(command), std::move(sink));
    return Responder([pending](bool resolved, Json value) { pending->answer(resolved, std::move(value)); });
}

struct DecodedCall {
    std::string command;
    std::variant<Json, std::vector<std::uint8_t>> arguments;
};

// Only the key decides whether a message is heard at all; a keyed message that is malformed
// is answered with an error.
Result<DecodedCall> decode(const Json& message) {
    const auto command = message.find("cmd");
    if (command == message.end() || !command->is_string()) return fail("invalid command message: no command name");
    // The arguments default to an empty object when the message has neither bytes nor args.
    DecodedCall call{command->get<std::string>(), Json::object()};
    // bytes takes precedence over args, so a message carrying both uses only the bytes.
    if (const auto bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_array()) return fail("invalid command message: bytes must be an array");
        std::vector<std::uint8_t> raw;
        raw.reserve(bytes->size());
        for (const Json& byte : *bytes) {
            // Each entry must be an unsigned integer no greater than 255. For example, [0, 255]
            // decodes to two bytes, while 256, -1 or 1.5 fails the whole call.
            if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) {
                return fail("invalid command message: bytes must be numbers from 0 to 255");
            }
            raw.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
        }
        call.arguments = std::move(raw);
    } else if (const auto args = message.find("args"); args != message.end()) {
        call.arguments = *args;
    }
    return call;
}

// Byte arguments reach services as a JSON array of numbers, since ServiceCall carries JSON only.
Json as_json(const std::variant<Json, std::vector<std::uint8_t>>& arguments) {
    if (const auto* json = std::get_if<Json>(&arguments)) return *json;
    return Json(std::get<std::vector<std::uint8_t>>(arguments));
}

}  // namespace

std::string reply_text(bool resolved, const Json& value) {
    Json reply = Json::object();
    reply["ok"] = resolved;
    // The value goes under "value" on success and under "error" on failure; for example,
    // reply_text(false, "x") gives {"ok":false,"error":"x"}, dumped compactly and without escaping
    // non-ASCII.
    reply[resolved ? "value" : "error"] = value;
    // Invalid UTF-8 in a value is replaced rather than failing the whole answer.
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

RouteOutcome route_message(std::string_view text, const RouteContext& context, Responder::Sink sink) {
    // The JSON library parses, destroys and reads keys without recursion, but copies and
    // compares values recursively: arguments nested as deep as a page's JSON.stringify allows
    // would exhaust the stack. No call needs more than a few levels.
    constexpr int max_nesting = 512;
    int deepest = 0;
    // The callback keeps every element and only records the deepest level seen; with exceptions
    // turned off, bad text yields a discarded value instead of throwing.
    Json message = Json::parse(
        text,
        [&deepest](int depth, Json::parse_event_t, Json&) {
            deepest = std::max(deepest, depth);
            return true;
        },
        false);
    // Unparsable text or a non-object is dropped silently and never answered.
    if (message.is_discarded() || !message.is_object()) return RouteOutcome::dropped;
    const auto key = message.find("key");
    // The key is checked before any error answer, so a message without the right key gets no reply
    // at all, not even a malformed-call error.
    if (key == message.end() || !key->is_string() || !keys_equal(context.key, key->get_ref<const std::string&>())) {
        return RouteOutcome::dropped;
    }
    // The depth limit is checked only after the key, so only keyed messages learn why they were
    // refused.
    if (deepest > max_nesting) {
        sink(false, Json("invalid command message: nested more than " + std::to_string(max_nesting) + " levels deep"));
        return RouteOutcome::routed;
    }
    auto call = decode(message);
    if (!call) {
        sink(false, Json(call.error().text));
        return RouteOutcome::routed;
    }
    // From here on every path answers through the responder; errors above went straight to the
    // sink.
    Responder responder = responder_for(call->command, std::move(sink));

    // Admission sees the page address, the window label and the web view label; the label is empty
    // when there is no web view.
    const Admission admission = admit(*context.app, call->command, context.page_address, context.window_label,
                                      context.webview ? context.webview->label() : std::string());
    if (!admission.admitted) {
        responder.reject(Json(admission.refusal));
        return RouteOutcome::routed;
    }
    if (!admission.builtin) {
        // Admission may give the command another name; an empty name keeps the command as the page
        // sent it.
        Invocation invocation{admission.name.empty() ? call->command : admission.name, std::move(call->arguments), context.webview, context.app,
                              std::move(responder)};
        // A missing or empty handler, or one that returns false, counts as an unknown command.
        const bool known = context.command_handler && *context.command_handler &&
                           (*context.command_handler)(invocation);
        if (!known) invocation.responder.reject(Json("Command " + call->command + " not found"));
        return RouteOutcome::routed;
    }
    // Built-in calls look up the service by the family word that admission returned.
    Service* service = context.service ? context.service(admission.family) : nullptr;
    if (!service) {
        responder.reject(Json("plugin " + admission.family + " not found"));
        return RouteOutcome::routed;
    }
    ServiceCall service_call{admission.name, as_json(call->arguments), context.webview, context.app,
                             std::move(responder)};
    // handle returns false for a command the service does not have.
    if (!service->handle(service_call)) {
        service_call.responder.reject(Json("Command " + admission.name + " not found"));
    }
    return RouteOutcome::routed;
}

}  // namespace brivelta::platform::gtk
