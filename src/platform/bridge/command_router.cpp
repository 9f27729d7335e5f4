#include "platform/bridge/command_router.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "platform/bridge/bridge_key.hpp"
#include "platform/bridge/settling_responder.hpp"

namespace brivelta::platform::bridge {
namespace {

struct DecodedCall {
    std::string command;
    std::variant<Json, std::vector<std::uint8_t>> arguments;
};

// Only the key decides whether a message is heard at all; a keyed message that is malformed
// is answered with an error.
Result<DecodedCall> decode(const Json& message) {
    const auto command = message.find("cmd");
    if (command == message.end() || !command->is_string()) return fail("invalid command message: no command name");
    DecodedCall call{command->get<std::string>(), Json::object()};
    if (const auto bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_array()) return fail("invalid command message: bytes must be an array");
        std::vector<std::uint8_t> raw;
        raw.reserve(bytes->size());
        for (const Json& byte : *bytes) {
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

Json as_json(const std::variant<Json, std::vector<std::uint8_t>>& arguments) {
    if (const auto* json = std::get_if<Json>(&arguments)) return *json;
    return Json(std::get<std::vector<std::uint8_t>>(arguments));
}

context::Admission admit(const RouteContext& context, std::string_view command) {
    const std::string webview_label = context.webview ? context.webview->label() : std::string();
    const context::CallFacts facts{context.window_label, webview_label, context.page_address};
    return context::admit_command(context::AdmissionState::of(context.app->context()), command, facts,
                                  *context.local_origin);
}

void to_handler(const RouteContext& context, const context::Admitted& admitted, DecodedCall call, Responder responder) {
    Invocation invocation{admitted.name.empty() ? call.command : admitted.name, std::move(call.arguments),
                          context.webview, context.app, std::move(responder)};
    const bool known = context.command_handler && *context.command_handler && (*context.command_handler)(invocation);
    if (!known) invocation.responder.reject(Json(context::command_not_found_text(call.command)));
}

void to_service(const RouteContext& context, const context::Admitted& admitted, const DecodedCall& call,
                Responder responder) {
    Service* service = context.service ? context.service(admitted.family) : nullptr;
    if (!service) {
        responder.reject(Json(context::plugin_not_found_text(admitted.family)));
        return;
    }
    ServiceCall service_call{admitted.name, as_json(call.arguments), context.webview, context.app,
                             std::move(responder)};
    if (!service->handle(service_call)) {
        service_call.responder.reject(Json(context::command_not_found_text(admitted.name)));
    }
}

}  // namespace

RouteOutcome route_message(std::string_view text, const RouteContext& context, Responder::Sink sink) {
    // The JSON library parses, destroys and reads keys without recursion, but copies and
    // compares values recursively: arguments nested as deep as a page's JSON.stringify allows
    // would exhaust the stack. No call needs more than a few levels.
    constexpr int max_nesting = 512;
    int deepest = 0;
    Json message = Json::parse(
        text,
        [&deepest](int depth, Json::parse_event_t, Json&) {
            deepest = std::max(deepest, depth);
            return true;
        },
        false);
    if (message.is_discarded() || !message.is_object()) return RouteOutcome::dropped;
    const auto key = message.find("key");
    if (key == message.end() || !key->is_string() || !keys_equal(context.key, key->get_ref<const std::string&>())) {
        return RouteOutcome::dropped;
    }
    if (deepest > max_nesting) {
        sink(false, Json("invalid command message: nested more than " + std::to_string(max_nesting) + " levels deep"));
        return RouteOutcome::routed;
    }
    auto call = decode(message);
    if (!call) {
        sink(false, Json(call.error().text));
        return RouteOutcome::routed;
    }
    Responder responder = settling_responder(call->command, std::move(sink));
    const auto admission = admit(context, call->command);
    if (const auto* refused = std::get_if<context::Refused>(&admission)) {
        responder.reject(Json(refused->message));
        return RouteOutcome::routed;
    }
    const auto& admitted = std::get<context::Admitted>(admission);
    if (admitted.kind == context::CommandKind::built_in) {
        to_service(context, admitted, *call, std::move(responder));
    } else {
        to_handler(context, admitted, std::move(*call), std::move(responder));
    }
    return RouteOutcome::routed;
}

}  // namespace brivelta::platform::bridge
