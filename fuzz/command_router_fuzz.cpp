// The command bridge's router on arbitrary message texts, with the program's grant table. A
// message without the run's key, or without the token of a live or kept document, is dropped
// before anything else sees it; a hello is answered only while the document that just committed
// has not said one, with the kept token it names or a fresh one; every other heard message is answered exactly once,
// whatever the handler or service does with its responder (answers twice, never, or keeps a copy past the call); only
// admitted calls reach a handler, with the arguments the message carried; and the reply envelope carries the answer
// unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "context/admin_addresses.hpp"
#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "context/grant_table.hpp"
#include "context/permission_catalogs.hpp"
#include "context/origin.hpp"
#include "platform/bridge/bridge_key.hpp"
#include "platform/bridge/command_router.hpp"
#include "platform/bridge/document_tokens.hpp"
#include "platform/bridge/reply_envelope.hpp"
#include "support/fuzz_check.hpp"

namespace brivelta::fuzz {
namespace {

using platform::Json;
using platform::Responder;

// The seeds carry this key and the live document's token; the fuzzer also mutates them.
constexpr std::string_view kKey = "5f3c9a0e7b21d4c8a6f09e3b7d15c2a4e8b06f9d3a7c1e5b2d8f04a6c9e3b7d1";
constexpr std::string_view kToken = "a81f0c6e2d4b9375e1c08f6a2b7d9e34c5f1a06b8d2e7c93f4a1b05e6d8c2f97";
// What a document that commits after the live one is given.
constexpr std::string_view kNextToken = "0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d9e";

constexpr std::string_view kPages[] = {"shell://localhost/", "https://admin.brivelta.ru/calendar",
                                       "http://localhost:5173/", "https://evil.test/", "shell://localhost:1/"};

class ContextOnlyApp final : public platform::AppHandle {
public:
    ContextOnlyApp() {
        auto table = context::build_grant_table(context::build_permission_catalogs(),
                                                {context::kAdminProductionAddress, context::kAdminDevelopmentAddress});
        FUZZ_CHECK(table.has_value(), std::string("grant table"));
        context_.grant_table = std::move(*table);
    }
    const context::AppContext& context() const override { return context_; }
    std::shared_ptr<platform::Webview> webview(std::string_view) override { return nullptr; }
    std::optional<platform::Image> default_window_icon() const override { return std::nullopt; }
    Result<std::filesystem::path> app_data_dir() const override { return fail("none"); }
    Result<std::shared_ptr<platform::MenuItem>> create_menu_item(std::string, std::string, bool) override {
        return fail("none");
    }
    Result<std::shared_ptr<platform::Menu>> create_menu() override { return fail("none"); }
    Status build_tray(platform::TraySpec) override { return fail("none"); }
    Status request_exit(int) override { return {}; }
    void cleanup_and_exit(int) override {}

private:
    context::AppContext context_;
};

// What a handler or service does with the responder it is given.
enum class Behaviour { resolve, reject, answer_twice, decline, keep_silent, keep_a_copy, count };

struct Answer {
    bool resolved;
    Json value;
};

// One message's run: what the router's callees saw and what the page got.
struct Run {
    Behaviour behaviour = Behaviour::resolve;
    std::vector<Answer> answers;
    std::optional<Answer> given;  // the first answer a callee gave
    std::optional<Responder> kept;
    int handler_calls = 0;
    int service_calls = 0;
    std::string handler_name;
    std::optional<std::variant<Json, std::vector<std::uint8_t>>> handler_arguments;
    std::optional<Json> service_arguments;

    // Returns whether the callee knows the command.
    bool act(Responder& responder) {
        switch (behaviour) {
            case Behaviour::resolve: give(responder, true, Json{{"n", 1}}); return true;
            case Behaviour::reject: give(responder, false, Json("no")); return true;
            case Behaviour::answer_twice:
                give(responder, true, Json("first"));
                responder.reject(Json("second"));
                return true;
            case Behaviour::decline: return false;
            case Behaviour::keep_silent: return true;
            case Behaviour::keep_a_copy: kept = responder; return true;
            case Behaviour::count: break;
        }
        return false;
    }

    void give(Responder& responder, bool resolved, Json value) {
        if (!given) given = Answer{resolved, value};
        if (resolved) responder.resolve(std::move(value));
        else responder.reject(std::move(value));
    }
};

class RecordingService final : public platform::Service {
public:
    RecordingService(std::string name, Run*& run) : name_(std::move(name)), run_(run) {}
    std::string_view name() const override { return name_; }
    Status setup(platform::AppHandle&) override { return {}; }
    bool handle(platform::ServiceCall& call) override {
        ++run_->service_calls;
        run_->service_arguments = call.arguments;
        return run_->act(call.responder);
    }

private:
    std::string name_;
    Run*& run_;
};

std::uint64_t hash_of(std::string_view bytes) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

void check_reply_envelope(std::string_view input, const Answer& answer) {
    const std::string text = platform::bridge::reply_envelope(answer.resolved, answer.value);
    const Json reply = Json::parse(text, nullptr, false);
    FUZZ_CHECK(!reply.is_discarded() && reply.is_object() && reply.size() == 2, escaped(input) + " reply " + text);
    FUZZ_CHECK(reply.at("ok") == answer.resolved, escaped(input) + " reply " + text);
    FUZZ_CHECK(reply.at(answer.resolved ? "value" : "error") == answer.value, escaped(input) + " reply " + text);
}

void check(std::string_view input) {
    static ContextOnlyApp app;
    static const context::Origin local_origin = *context::local_origin_of("shell://localhost");
    static Run* current = nullptr;
    static RecordingService app_service("app", current);
    static RecordingService notification_service("notification", current);
    static const platform::CommandHandler handler = [](platform::Invocation& invocation) {
        ++current->handler_calls;
        current->handler_name = invocation.name;
        current->handler_arguments = invocation.arguments;
        return current->act(invocation.responder);
    };

    const std::uint64_t hash = hash_of(input);
    Run run;
    run.behaviour = static_cast<Behaviour>(hash % static_cast<std::uint64_t>(Behaviour::count));
    current = &run;
    const std::string_view page = kPages[(hash >> 8) % std::size(kPages)];

    // The document at page has said hello and holds kToken. It is live, or kept: another has
    // committed since and not yet said hello, or it is gone: so many documents followed it that
    // the view let it go, and the last of them has not said hello yet.
    enum class State { live, kept, gone };
    const State state = (hash >> 16) % 4 == 0 ? State::kept : (hash >> 16) % 4 == 1 ? State::gone : State::live;
    std::vector<std::string> kept;  // the tokens the view keeps besides its live one
    int drawn = 0;
    bool set_up = false;
    platform::bridge::DocumentTokens documents([&]() -> Result<std::string> {
        if (set_up) return std::string(kNextToken);
        if (drawn++ == 0) return std::string(kToken);
        return std::string(kept.emplace_back("filler-" + std::to_string(kept.size())));
    });
    documents.committed(page);
    (void)documents.hello();
    if (state == State::gone) {
        for (std::size_t i = 0; i < platform::bridge::kKeptDocuments + 1; ++i) {
            documents.committed(page);
            (void)documents.hello();
        }
        // The first of them is gone too; the last kKeptDocuments are kept.
        kept.erase(kept.begin());
    }
    if (state == State::kept) kept.emplace_back(kToken);
    if (state != State::live) documents.committed(page);
    set_up = true;

    platform::bridge::RouteContext route{kKey,
                                         &documents,
                                         "main",
                                         nullptr,
                                         &app,
                                         &handler,
                                         [](std::string_view family) -> platform::Service* {
                                             if (family == "app") return &app_service;
                                             if (family == "notification") return &notification_service;
                                             return nullptr;
                                         },
                                         &local_origin};
    const auto outcome = platform::bridge::route_message(input, route, [&run](bool resolved, Json value) {
        run.answers.push_back({resolved, std::move(value)});
    });
    const std::size_t answers_at_return = run.answers.size();
    run.kept.reset();

    // The reference reading of the message: a JSON object that opens with the run's key (the
    // bridge script writes it first) and whose "key" is that key.
    const Json message = Json::parse(input, nullptr, false);
    const bool object = !message.is_discarded() && message.is_object();
    const auto key = object ? message.find("key") : Json::const_iterator{};
    const bool opens_with_key = input.starts_with(R"({"key":")" + std::string(kKey) + '"');
    const bool keyed = opens_with_key && object && key != message.end() && key->is_string() &&
                       key->get_ref<const std::string&>() == kKey;
    if (object && key != message.end() && key->is_string()) {
        const auto& given = key->get_ref<const std::string&>();
        FUZZ_CHECK(platform::bridge::keys_equal(kKey, given) == (given == kKey), escaped(input));
    }
    const auto hello = keyed ? message.find("hello") : Json::const_iterator{};
    const bool says_hello = keyed && hello != message.end();
    const auto token = keyed ? message.find("token") : Json::const_iterator{};
    // The document's token is heard while it is live or kept, never once it is gone.
    const bool heard_token = keyed && !says_hello && state != State::gone && token != message.end() &&
                             token->is_string() && token->get_ref<const std::string&>() == kToken;

    const auto detail = [&] {
        const char* states[] = {"", " (document kept)", " (document gone)"};
        return escaped(input) + " from " + std::string(page) + states[static_cast<int>(state)];
    };
    if (says_hello) {
        // Only while the document that committed last has not said hello yet; a restored one
        // names its kept token (a text), and gets it back while it is kept, else a fresh one.
        const auto resume = message.find("resume");
        const bool resume_text = resume == message.end() || resume->is_string();
        const bool answered = state != State::live && hello->is_boolean() && hello->get<bool>() && resume_text;
        FUZZ_CHECK(
            outcome == (answered ? platform::bridge::RouteOutcome::routed : platform::bridge::RouteOutcome::dropped),
            detail() + " hello handled otherwise");
        FUZZ_CHECK(run.handler_calls == 0 && run.service_calls == 0, detail() + " hello reached a callee");
        FUZZ_CHECK(run.answers.size() == (answered ? 1U : 0U), detail() + " hello answered otherwise");
        if (answered) {
            std::string expected(kNextToken);
            if (resume != message.end()) {
                const auto& named = resume->get_ref<const std::string&>();
                if (std::find(kept.begin(), kept.end(), named) != kept.end()) expected = named;
            }
            FUZZ_CHECK(run.answers[0].resolved && run.answers[0].value == Json(expected),
                       detail() + " hello got another answer than the document's token");
        }
        return;
    }
    if (!heard_token) {
        FUZZ_CHECK(outcome == platform::bridge::RouteOutcome::dropped,
                   detail() + " was routed without the key or a live or kept token");
        FUZZ_CHECK(run.answers.empty() && run.handler_calls == 0 && run.service_calls == 0,
                   detail() + " reached the page or a callee without the key or a live or kept token");
        return;
    }
    FUZZ_CHECK(outcome == platform::bridge::RouteOutcome::routed, detail() + " was dropped with the key");
    FUZZ_CHECK(run.answers.size() == 1, detail() + " answered " + std::to_string(run.answers.size()) + " times");
    FUZZ_CHECK(
        run.behaviour != Behaviour::keep_a_copy || run.handler_calls + run.service_calls == 0 || answers_at_return == 0,
        detail() + " answered while a callee still held the responder");
    if (run.given) {
        FUZZ_CHECK(run.answers[0].resolved == run.given->resolved && run.answers[0].value == run.given->value,
                   detail() + " answered otherwise than its callee");
    } else {
        FUZZ_CHECK(!run.answers[0].resolved, detail() + " resolved without a callee's answer");
    }
    check_reply_envelope(input, run.answers[0]);

    FUZZ_CHECK(run.handler_calls + run.service_calls <= 1, detail() + " reached more than one callee");
    if (run.handler_calls + run.service_calls == 0) return;
    const auto cmd = message.find("cmd");
    FUZZ_CHECK(cmd != message.end() && cmd->is_string(), detail());
    const std::string command = cmd->get<std::string>();
    const auto decision =
        context::admit_command(context::AdmissionState::of(app.context()), command, {"main", "", page}, local_origin);
    const auto* admitted = std::get_if<context::Admitted>(&decision);
    FUZZ_CHECK(admitted != nullptr, detail() + " reached a callee without admission");

    const auto bytes = message.find("bytes");
    const auto args = message.find("args");
    std::variant<Json, std::vector<std::uint8_t>> expected = Json::object();
    if (bytes != message.end()) {
        expected = bytes->get<std::vector<std::uint8_t>>();
    } else if (args != message.end()) {
        expected = *args;
    }
    if (run.handler_calls == 1) {
        FUZZ_CHECK(admitted->kind == context::CommandKind::application && run.handler_name == command, detail());
        FUZZ_CHECK(run.handler_arguments == expected, detail() + " reached the handler with other arguments");
    } else {
        FUZZ_CHECK(admitted->kind == context::CommandKind::built_in &&
                       (admitted->family == "app" || admitted->family == "notification"),
                   detail());
        const Json expected_json = std::holds_alternative<Json>(expected)
                                       ? std::get<Json>(expected)
                                       : Json(std::get<std::vector<std::uint8_t>>(expected));
        FUZZ_CHECK(run.service_arguments == expected_json, detail() + " reached the service with other arguments");
    }
}

}  // namespace
}  // namespace brivelta::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    brivelta::fuzz::check(input);
    // The key comparison on its own, for any two texts.
    const std::string_view a = input.substr(0, size / 2), b = input.substr(size / 2);
    FUZZ_CHECK(brivelta::platform::bridge::keys_equal(a, b) == (a == b), brivelta::fuzz::escaped(input));
    return 0;
}
