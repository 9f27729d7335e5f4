#include "platform/bridge/command_router.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "platform/bridge/call_message.hpp"
#include "platform/bridge/bridge_key.hpp"
#include "platform/bridge/json_nesting.hpp"
#include "platform/bridge/settling_responder.hpp"

namespace brivelta::platform::bridge {
namespace {

struct DecodedCall {
    std::string command;
    std::variant<Json, std::vector<std::uint8_t>> arguments;
};

// Only the key decides whether a message is heard at all; a keyed message that is malformed
// is answered with an error. The parsed message is this call's own, so its parts are moved out.
Result<DecodedCall> decode(Json& message) {
    const auto command = message.find("cmd");
    if (command == message.end() || !command->is_string()) return fail("invalid command message: no command name");
    DecodedCall call{std::move(command->get_ref<std::string&>()), Json::object()};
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
        call.arguments = std::move(*args);
    }
    return call;
}

Json as_json(std::variant<Json, std::vector<std::uint8_t>>&& arguments) {
    if (auto* json = std::get_if<Json>(&arguments)) return std::move(*json);
    return Json(std::get<std::vector<std::uint8_t>>(arguments));
}

context::Admission admit(const RouteContext& context, const context::PageAddress& sender, std::string_view command) {
    const std::string webview_label = context.webview ? context.webview->label() : std::string();
    const context::JudgedCallFacts facts{context.window_label, webview_label, sender};
    return context::admit_command(context::AdmissionState::of(context.app->context()), command, facts,
                                  *context.local_origin);
}

void to_handler(const RouteContext& context, const context::Admitted& admitted, DecodedCall call, Responder responder) {
    Invocation invocation{admitted.name.empty() ? call.command : admitted.name, std::move(call.arguments),
                          context.webview, context.app, std::move(responder)};
    const bool known = context.command_handler && *context.command_handler && (*context.command_handler)(invocation);
    if (!known) invocation.responder.reject(Json(context::command_not_found_text(call.command)));
}

void to_service(const RouteContext& context, const context::Admitted& admitted, DecodedCall call,
                std::string_view document, Responder responder) {
    Service* service = context.service ? context.service(admitted.family) : nullptr;
    if (!service) {
        responder.reject(Json(context::plugin_not_found_text(admitted.family)));
        return;
    }
    ServiceCall service_call{admitted.name,        as_json(std::move(call.arguments)),
                             context.webview,      context.app,
                             std::move(responder), std::string(document)};
    if (!service->handle(service_call)) {
        service_call.responder.reject(Json(context::command_not_found_text(admitted.name)));
    }
}

struct QuickCall {
    std::string_view token;
    DecodedCall call;
};

// A call in the bridge script's own shape, read without parsing anything but its arguments;
// nothing when the message needs the full parse.
std::optional<QuickCall> read_quickly(std::string_view text, std::string_view key) {
    const auto parts = read_call_message(text, key);
    if (!parts) return std::nullopt;
    // What the page sends for a call without arguments needs no parse at all.
    Json arguments = parts->arguments == "{}" ? Json::object() : Json::parse(parts->arguments, nullptr, false);
    // Not one JSON value: the message may still mean something else as a whole.
    if (arguments.is_discarded()) return std::nullopt;
    return QuickCall{parts->token, DecodedCall{std::string(parts->command), std::move(arguments)}};
}

// How the bridge script opens every message.
constexpr std::string_view kKeyOpening = R"({"key":")";

}  // namespace

bool starts_with_key(std::string_view message, std::string_view key) noexcept {
    if (!message.starts_with(kKeyOpening)) return false;
    message.remove_prefix(kKeyOpening.size());
    const std::string_view given = message.substr(0, key.size());
    // Compared in full first, so the time taken does not tell how much of a guess matched.
    const bool same = keys_equal(key, given);
    return same && message.size() > key.size() && message[key.size()] == '"';
}

std::optional<std::string_view> token_after_key(std::string_view message, std::string_view key) noexcept {
    constexpr std::string_view token_field = R"(","token":")";
    if (message.size() < kKeyOpening.size() + key.size()) return std::nullopt;
    message.remove_prefix(kKeyOpening.size() + key.size());
    if (!message.starts_with(token_field)) return std::nullopt;
    message.remove_prefix(token_field.size());
    const auto end = message.find('"');
    if (end == std::string_view::npos) return std::nullopt;
    return message.substr(0, end);
}

RouteOutcome route_message(std::string_view text, const RouteContext& context, Responder::Sink sink) {
    std::string held_token;  // the full parse's copy of the sender's token
    if (!starts_with_key(text, context.key) || !context.documents) return RouteOutcome::dropped;
    if (text.size() > kMaxMessageBytes) {
        // Refused unread; only a live or kept document hears why (its token follows the key).
        const auto token = token_after_key(text, context.key);
        if (!token || !context.documents->sender_page(*token)) return RouteOutcome::dropped;
        sink(false, Json("the command message is " + std::to_string(text.size()) + " bytes, more than the limit of " +
                         std::to_string(kMaxMessageBytes) + " bytes"));
        return RouteOutcome::routed;
    }
    // The JSON library parses, destroys and reads keys without recursion, but copies and
    // compares values recursively: arguments nested as deep as a page's JSON.stringify allows
    // would exhaust the stack. No call needs more than a few levels.
    constexpr int max_nesting = 512;
    std::string_view token;
    Result<DecodedCall> call = fail("");
    if (auto quick = read_quickly(text, context.key)) {
        token = quick->token;
        call = std::move(quick->call);
    } else {
        Json message = Json::parse(text, nullptr, false);
        if (message.is_discarded() || !message.is_object()) return RouteOutcome::dropped;
        const auto key = message.find("key");
        if (key == message.end() || !key->is_string() || !keys_equal(context.key, key->get_ref<const std::string&>())) {
            return RouteOutcome::dropped;
        }
        if (const auto hello = message.find("hello"); hello != message.end()) {
            if (!hello->is_boolean() || !hello->get<bool>()) return RouteOutcome::dropped;
            // A document restored from the back/forward cache names the token it was given.
            std::optional<std::string_view> resume;
            if (const auto kept = message.find("resume"); kept != message.end()) {
                if (!kept->is_string()) return RouteOutcome::dropped;
                resume = kept->get_ref<const std::string&>();
            }
            auto given = context.documents->hello(resume);
            if (!given) return RouteOutcome::dropped;
            sink(true, Json(std::move(*given)));
            return RouteOutcome::routed;
        }
        const auto found = message.find("token");
        if (found == message.end() || !found->is_string()) return RouteOutcome::dropped;
        // The parsed message ends with this block; the token is needed after it.
        held_token = std::move(found->get_ref<std::string&>());
        token = held_token;
        call = decode(message);
    }
    const context::PageAddress* sender = context.documents->sender_page(token);
    // A document that is gone (or never said hello) is not heard.
    if (!sender) return RouteOutcome::dropped;
    if (json_nesting_depth(text) > max_nesting) {
        sink(false, Json("invalid command message: nested more than " + std::to_string(max_nesting) + " levels deep"));
        return RouteOutcome::routed;
    }
    if (!call) {
        sink(false, Json(call.error().text));
        return RouteOutcome::routed;
    }
    Responder responder = settling_responder(call->command, std::move(sink));
    const auto admission = admit(context, *sender, call->command);
    if (const auto* refused = std::get_if<context::Refused>(&admission)) {
        responder.reject(Json(refused->message));
        return RouteOutcome::routed;
    }
    const auto& admitted = std::get<context::Admitted>(admission);
    if (admitted.kind == context::CommandKind::built_in) {
        to_service(context, admitted, std::move(*call), token, std::move(responder));
    } else {
        to_handler(context, admitted, std::move(*call), std::move(responder));
    }
    return RouteOutcome::routed;
}

}  // namespace brivelta::platform::bridge
