// The notification service's commands. Everything here runs on the UI thread; what talks to
// the notification server runs in the backend's queue, and its outcome answers the page later,
// so a server that hangs leaves the window responsive and only that call unanswered.
//
// The desktop asks nobody for permission to show notifications, so every permission query
// answers "granted". Channels are a concept of mobile systems that the desktop server does
// not have: creating and deleting one is accepted and changes nothing, and there are none to
// list.

#include "platform/services/notification_service.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "context/app_context.hpp"
#include "page_scripts/page_scripts.hpp"
#include "platform/bridge/page_events.hpp"
#include "platform/command_arguments.hpp"

namespace brivelta::platform::services {
namespace {

// Notes waiting for the notification server. A day's reminders are a few dozen; a page that
// floods the queue is told no rather than taking the UI process's memory.
constexpr std::size_t kMaxPendingNotifications = 1000;

struct State {
    AppHandle* app = nullptr;
    std::string default_title;
    std::int32_t next_id = std::numeric_limits<std::int32_t>::max();
    ActionTypes action_types;
    std::vector<Note> active;  // shown in this run and not closed, in the order shown
    bridge::ListenerBook listeners{"notification"};
    std::size_t pending = 0;  // show jobs posted and not yet done or withdrawn
    std::unique_ptr<NotificationQueue> worker;

    void forget(std::int32_t id) {
        std::erase_if(active, [&](const Note& note) { return note.id == id; });
    }
    void remember(const Note& note) {
        forget(note.id);
        active.push_back(note);
    }
    const Note* find_active(std::int32_t id) const {
        const auto found = std::ranges::find(active, id, &Note::id);
        return found == active.end() ? nullptr : &*found;
    }
};

// Answers once after `count` outcomes: the first failure, else `value`.
struct Gather {
    Responder responder;
    std::size_t remaining;
    Json value;
    std::optional<std::string> failure;

    void add(const Status& outcome) {
        if (!outcome && !failure) failure = outcome.error().text;
        if (--remaining > 0) return;
        if (failure) {
            responder.reject(Json(*failure));
        } else {
            responder.resolve(std::move(value));
        }
    }
};

class NotificationService final : public Service {
public:
    explicit NotificationService(NotificationQueueStart start_queue) : start_queue_(std::move(start_queue)) {}

    ~NotificationService() override {
        // Stop the worker first: outcomes still in flight find the state gone and are dropped.
        if (state_) state_->worker.reset();
    }

    std::string_view name() const override { return "notification"; }

    Status setup(AppHandle& app) override {
        if (state_->worker) return {};
        state_->app = &app;
        const auto& config = app.context().config;
        state_->default_title = config.product_name.value_or(std::string(context::kProductName));
        std::weak_ptr<State> weak = state_;
        auto worker = start_queue_(config.identifier, [weak](NotificationEvent event) {
            auto state = weak.lock();
            if (!state) return;
            if (event.kind == NotificationEvent::Kind::closed) {
                state->forget(event.id);
                return;
            }
            Json notification{{"id", event.id}};
            if (const Note* note = state->find_active(event.id)) notification = note->to_json();
            if (state->app)
                state->listeners.deliver(*state->app, "actionPerformed",
                                         Json{{"actionId", event.action_id}, {"notification", notification}});
        });
        if (!worker) return std::unexpected(worker.error());
        state_->worker = std::move(*worker);
        return {};
    }

    std::vector<std::string> page_scripts() const override { return {std::string(page_scripts::notification)}; }

    void document_ended(std::string_view webview, std::string_view document) override {
        state_->listeners.document_ended(webview, document);
    }

    bool handle(ServiceCall& call) override {
        const std::string& command = call.command;
        if (command == "notify" || command == "show") {
            show_one(call);
        } else if (command == "batch") {
            show_batch(call);
        } else if (command == "cancel") {
            close_named(call, true);
        } else if (command == "remove_active") {
            close_named(call, false);
        } else {
            return answer_at_once(call);
        }
        return true;
    }

private:
    // The commands that need no notification server.
    bool answer_at_once(ServiceCall& call) {
        const std::string& command = call.command;
        if (command == "get_active") {
            Json list = Json::array();
            for (const Note& note : state_->active) list.push_back(note.to_json());
            call.responder.resolve(std::move(list));
            return true;
        }
        if (command == "get_pending") {
            Json list = Json::array();
            if (state_->worker) {
                for (const Note& note : state_->worker->queued_notes()) list.push_back(note.to_json());
            }
            call.responder.resolve(std::move(list));
            return true;
        }
        if (command == "is_permission_granted") {
            call.responder.resolve(true);
            return true;
        }
        if (command == "request_permission" || command == "permission_state" || command == "check_permissions") {
            call.responder.resolve("granted");
            return true;
        }
        if (command == "register_action_types") {
            auto types = read_action_types(CommandArguments(call));
            if (!types) {
                call.responder.reject(Json(types.error().text));
                return true;
            }
            for (auto& [id, actions] : *types) state_->action_types[id] = std::move(actions);
            call.responder.resolve(nullptr);
            return true;
        }
        if (command == "register_listener") {
            register_listener(call);
            return true;
        }
        if (command == "create_channel" || command == "delete_channel") {
            call.responder.resolve(nullptr);
            return true;
        }
        if (command == "list_channels") {
            call.responder.resolve(Json::array());
            return true;
        }
        return false;
    }

    static const Json& options_of(const Json& arguments) {
        if (arguments.is_object()) {
            if (const auto options = arguments.find("options"); options != arguments.end()) return *options;
        }
        return arguments;
    }

    Result<Note> prepare(std::string_view command, const Json& options) {
        auto note = read_note(command, options, state_->default_title, state_->next_id);
        if (!note) return note;
        if (note->action_type_id) {
            const auto type = state_->action_types.find(*note->action_type_id);
            if (type == state_->action_types.end()) {
                return fail("unknown action type `" + *note->action_type_id +
                            "`: register it with register_action_types first");
            }
            note->actions = type->second;
        }
        return note;
    }

    Status ready() const {
        if (!state_->worker) return fail("the notification service is not set up");
        return {};
    }

    // Whether `adding` more notes fit in the queue beside those waiting.
    Status room_for(std::size_t adding) const {
        if (adding > kMaxPendingNotifications - std::min(state_->pending, kMaxPendingNotifications)) {
            return fail("too many pending notifications: the limit is " + std::to_string(kMaxPendingNotifications));
        }
        return {};
    }

    // Posts the note; done runs on the UI thread with the outcome, after the state is updated.
    void post_show(Note note, std::function<void(const Status&)> done) {
        std::weak_ptr<State> weak = state_;
        NotificationQueue::Job job{NotificationQueue::Job::Kind::show, note, nullptr};
        ++state_->pending;
        job.done = [weak, note, done = std::move(done)](Status outcome) {
            if (auto state = weak.lock()) {
                --state->pending;
                if (outcome) state->remember(note);
            }
            done(outcome);
        };
        state_->worker->post(std::move(job));
    }

    void show_one(ServiceCall& call) {
        if (auto status = ready(); !status) return call.responder.reject(Json(status.error().text));
        if (auto status = room_for(1); !status) return call.responder.reject(Json(status.error().text));
        auto note = prepare(call.command, options_of(call.arguments));
        if (!note) return call.responder.reject(Json(note.error().text));
        const std::int32_t id = note->id;
        post_show(std::move(*note), [responder = std::move(call.responder), id](const Status& outcome) mutable {
            if (outcome) {
                responder.resolve(id);
            } else {
                responder.reject(Json(outcome.error().text));
            }
        });
    }

    void show_batch(ServiceCall& call) {
        if (auto status = ready(); !status) return call.responder.reject(Json(status.error().text));
        const CommandArguments arguments(call);
        const Json* list = arguments.find("notifications");
        if (list == nullptr || !list->is_array()) {
            return call.responder.reject(Json(arguments.refusal("notifications", "expected a list").text));
        }
        // All or none, like a bad entry: every entry is checked before any is shown.
        if (auto status = room_for(list->size()); !status) return call.responder.reject(Json(status.error().text));
        std::vector<Note> notes;
        for (const Json& options : *list) {
            auto note = prepare(call.command, options);
            if (!note) return call.responder.reject(Json(note.error().text));
            notes.push_back(std::move(*note));
        }
        if (notes.empty()) return call.responder.resolve(nullptr);
        auto gather = std::make_shared<Gather>(Gather{std::move(call.responder), notes.size(), nullptr, {}});
        for (Note& note : notes) post_show(std::move(note), [gather](const Status& outcome) { gather->add(outcome); });
    }

    // cancel: withdraws the named notes that wait to be shown and closes the named ones shown;
    // remove_active: closes the named ones shown. Without names: all of them. Only
    // notifications of this run are touched.
    void close_named(ServiceCall& call, bool withdraw_pending) {
        if (auto status = ready(); !status) return call.responder.reject(Json(status.error().text));
        auto ids = read_note_ids(CommandArguments(call), "notifications");
        if (!ids) return call.responder.reject(Json(ids.error().text));
        if (withdraw_pending) {
            for (auto& job : state_->worker->withdraw(*ids)) {
                if (job.done)
                    job.done(
                        fail("notification " + std::to_string(job.note.id) + " was cancelled before it was shown"));
            }
        }
        std::vector<std::int32_t> closing;
        for (const Note& note : state_->active) {
            if (!*ids || std::ranges::find(**ids, note.id) != (*ids)->end()) closing.push_back(note.id);
        }
        if (closing.empty()) return call.responder.resolve(nullptr);
        auto gather = std::make_shared<Gather>(Gather{std::move(call.responder), closing.size(), nullptr, {}});
        std::weak_ptr<State> weak = state_;
        for (const std::int32_t id : closing) {
            NotificationQueue::Job job;
            job.kind = NotificationQueue::Job::Kind::close;
            job.note.id = id;
            job.done = [weak, gather, id](Status outcome) {
                if (auto state = weak.lock()) state->forget(id);
                gather->add(outcome);
            };
            state_->worker->post(std::move(job));
        }
    }

    void register_listener(ServiceCall& call) {
        auto event = CommandArguments(call).text("event");
        if (!event) return call.responder.reject(Json(event.error().text));
        if (event->empty()) {
            return call.responder.reject(Json(CommandArguments(call).refusal("event", "expected an event name").text));
        }
        auto id = state_->listeners.add(call, std::move(*event));
        if (!id) return call.responder.reject(Json(id.error().text));
        call.responder.resolve(*id);
    }

    NotificationQueueStart start_queue_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

std::unique_ptr<Service> create_notification_service(NotificationQueueStart start_queue) {
    return std::make_unique<NotificationService>(std::move(start_queue));
}

}  // namespace brivelta::platform::services
