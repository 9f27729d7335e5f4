// The notification service on a backend that the test controls: answers come back on the UI
// thread after the worker ran the call, a backend that blocks leaves the service answering,
// queued notes can be cancelled, the service goes away without waiting for a stuck call, and
// a backend that fails on the worker's thread is logged and answered, the program going on.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "context/app_context.hpp"
#include "platform/gtk/notification_worker.hpp"
#include "platform/gtk/event_loop.hpp"
#include "platform/services/notification_service.hpp"
#include "platform/log_sink.hpp"
#include "platform/panic.hpp"
#include "support/recording_platform.hpp"

namespace brivelta::platform::gtk {
namespace {

// What the backend saw; shared with the backend, which lives on the worker thread.
struct Server {
    // Guards every field of Server; the test thread and the worker thread both touch them.
    std::mutex lock;
    // Signalled whenever hang or blocked changes, both for show calls waiting to go on and for
    // wait_blocked.
    std::condition_variable changed;
    std::vector<Note> shown;
    std::vector<std::int32_t> closed;
    bool hang = false;  // show blocks while set
    bool refuse = false;
    std::function<void()> fail;  // run by show when set: a backend that panics or throws
    int blocked = 0;             // calls waiting in a hang
    // Captured by the backend factory; calling it plays an event from the server into the service.
    NotificationBackend::Sink sink;
    // The application id the service handed to the factory, checked against the configured
    // identifier.
    std::string app_id;

    // Clears hang under the lock and wakes every waiting show; TearDown calls it so no worker call
    // stays blocked.
    void release() {
        std::lock_guard guard(lock);
        hang = false;
        changed.notify_all();
    }
};

// Records notes and closed ids into a shared Server; the test steers it through hang, refuse and
// fail.
class FakeBackend final : public NotificationBackend {
public:
    explicit FakeBackend(std::shared_ptr<Server> server) : server_(std::move(server)) {}
    Status show(const Note& note) override {
        // blocked is raised and signalled before the wait, so wait_blocked can see that a call has
        // reached the backend, and lowered after it, so a count of 0 means no call is inside.
        std::unique_lock guard(server_->lock);
        ++server_->blocked;
        server_->changed.notify_all();
        server_->changed.wait(guard, [&] { return !server_->hang; });
        --server_->blocked;
        server_->changed.notify_all();
        // fail runs with the lock held; a throw unwinds through the unique_lock, which gives the
        // lock back, and blocked is already lowered.
        if (server_->fail) server_->fail();
        // This fail is the Status helper, not the Server member of the same name.
        if (server_->refuse) return fail("the server refused it");
        server_->shown.push_back(note);
        return {};
    }
    // Records the id and always succeeds.
    Status close(std::int32_t id) override {
        std::lock_guard guard(server_->lock);
        server_->closed.push_back(id);
        return {};
    }

private:
    std::shared_ptr<Server> server_;
};

bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// answered turns true once the responder runs; resolved and value are what it was given, with an
// error text when resolved is false.
struct Outcome {
    bool answered = false;
    bool resolved = false;
    Json value;
};

class NotificationServiceTest : public ::testing::Test {
protected:
    // The identifier becomes the backend's app id and the product name becomes the title of a note
    // sent without one; the main window is needed because call looks its webview up.
    void SetUp() override {
        platform_.state.context = std::make_unique<context::AppContext>();
        platform_.state.context->config.identifier = "ru.brivelta.desktop";
        platform_.state.context->config.product_name = "Бривельта";
        platform_.state.handle.add_window("main");
        // The factory keeps its own copy of the Server pointer, so the backend and the test share
        // one Server that outlives whichever goes first.
        service_ =
            create_notification_service([server = server_](const std::string& app_id, NotificationBackend::Sink sink) {
                std::lock_guard guard(server->lock);
                server->app_id = app_id;
                server->sink = std::move(sink);
                return std::make_unique<FakeBackend>(server);
            });
        ASSERT_TRUE(service_->setup(platform_.state.handle));
    }

    void TearDown() override {
        // Released before the reset so a show left hanging by a test can finish on the worker.
        server_->release();
        service_.reset();
    }

    // Calls a command; the outcome fills in when the answer arrives.
    std::shared_ptr<Outcome> call(std::string command, Json arguments = Json::object()) {
        // Shared with the responder, so the answer can land after call returns. handle answers
        // false for a command the service does not know, as the last test shows.
        auto outcome = std::make_shared<Outcome>();
        ServiceCall service_call{std::move(command),
                                 std::move(arguments),
                                 platform_.state.handle.webview("main"),
                                 &platform_.state.handle,
                                 Responder([outcome](bool resolved, Json value) {
                                     *outcome = Outcome{true, resolved, std::move(value)};
                                 }),
                                 "document-1"};
        EXPECT_TRUE(service_->handle(service_call)) << service_call.command;
        return outcome;
    }
    Outcome answer(std::string command, Json arguments = Json::object()) {
        auto outcome = call(std::move(command), std::move(arguments));
        // Answers come back through the UI thread's main loop, so the loop is pumped until the
        // responder has run.
        EXPECT_TRUE(pump_until([&] { return outcome->answered; }));
        return *outcome;
    }
    void wait_blocked(int count) {
        std::unique_lock guard(server_->lock);
        // Waits on the Server's condition rather than the main loop, since blocked changes on the
        // worker thread.
        ASSERT_TRUE(
            server_->changed.wait_for(guard, std::chrono::seconds(10), [&] { return server_->blocked == count; }));
    }

    testing::RecordingPlatform platform_;
    std::shared_ptr<Server> server_ = std::make_shared<Server>();
    std::unique_ptr<Service> service_;
};

// notify answers with an id the service picks, and show with the id it was given, 5. A closed
// event from the server drops note 5 from the active list once the loop delivers it. remove_active
// then closes the other note through the backend, so closed holds only that id.
TEST_F(NotificationServiceTest, ShownNotesAreActiveUntilClosed) {
    const Outcome shown = answer("notify", {{"options", {{"title", "Запись"}, {"body", "Анна, 14:00"}}}});
    ASSERT_TRUE(shown.resolved) << shown.value;
    const Outcome untitled = answer("show", {{"options", {{"body", "без заголовка"}, {"id", 5}}}});
    ASSERT_TRUE(untitled.resolved) << untitled.value;
    EXPECT_EQ(untitled.value, 5);
    {
        std::lock_guard guard(server_->lock);
        EXPECT_EQ(server_->app_id, "ru.brivelta.desktop");
        ASSERT_EQ(server_->shown.size(), 2u);
        EXPECT_EQ(server_->shown[0].title, "Запись");
        EXPECT_EQ(server_->shown[0].body, "Анна, 14:00");
        // The note sent without a title got the product name.
        EXPECT_EQ(server_->shown[1].title, "Бривельта");
    }
    Outcome active = answer("get_active");
    ASSERT_EQ(active.value.size(), 2u);
    EXPECT_EQ(active.value[0]["id"], shown.value);

    // The server closes one of them; the page closes the other.
    server_->sink(NotificationEvent{NotificationEvent::Kind::closed, 5, {}});
    ASSERT_TRUE(pump_until([&] { return answer("get_active").value.size() == 1; }));
    EXPECT_TRUE(answer("remove_active", {{"notifications", Json::array({shown.value})}}).resolved);
    EXPECT_EQ(answer("get_active").value, Json::array());
    std::lock_guard guard(server_->lock);
    EXPECT_EQ(server_->closed, std::vector<std::int32_t>{shown.value.get<std::int32_t>()});
}

// The first notify blocks in show; the next two wait in the service's queue behind it. Cancelling
// 7 answers that call with an error while the first is still stuck, and releasing the backend
// finishes the first and shows the third, so two notes are shown.
TEST_F(NotificationServiceTest, AStuckServerLeavesTheServiceAnsweringAndQueuedNotesCancellable) {
    server_->hang = true;
    auto stuck = call("notify", {{"options", {{"title", "первое"}}}});
    wait_blocked(1);
    auto queued = call("notify", {{"options", {{"title", "второе"}, {"id", 7}}}});
    auto kept = call("notify", {{"options", {{"title", "третье"}, {"id", 8}}}});

    // Answered at once, on this thread, while the worker is stuck.
    EXPECT_EQ(answer("is_permission_granted").value, true);
    const Outcome pending = answer("get_pending");
    ASSERT_EQ(pending.value.size(), 2u);
    // The pending list holds only the queued notes, in order, not the one inside show.
    EXPECT_EQ(pending.value[0]["title"], "второе");

    EXPECT_TRUE(answer("cancel", {{"notifications", Json::array({7})}}).resolved);
    ASSERT_TRUE(pump_until([&] { return queued->answered; }));
    EXPECT_FALSE(queued->resolved);
    EXPECT_EQ(queued->value, "notification 7 was cancelled before it was shown");
    EXPECT_FALSE(stuck->answered);

    server_->release();
    ASSERT_TRUE(pump_until([&] { return stuck->answered && kept->answered; }));
    EXPECT_TRUE(stuck->resolved);
    EXPECT_EQ(kept->value, 8);
    std::lock_guard guard(server_->lock);
    ASSERT_EQ(server_->shown.size(), 2u);
    EXPECT_EQ(server_->shown[1].title, "третье");
}

// After the reset the stuck call's responder has not run. Once released, the worker leaves show,
// which the Server's condition reveals without any main loop.
TEST_F(NotificationServiceTest, TheServiceGoesWithoutWaitingForAStuckCall) {
    server_->hang = true;
    auto stuck = call("notify", {{"options", {{"title", "первое"}}}});
    wait_blocked(1);
    service_.reset();  // returns although the call is still stuck
    EXPECT_FALSE(stuck->answered);
    server_->release();
    std::unique_lock guard(server_->lock);
    EXPECT_TRUE(server_->changed.wait_for(guard, std::chrono::seconds(10), [&] { return server_->blocked == 0; }));
}

// A refused show answers with the backend's text and leaves nothing active. Each bad case then
// answers with an error string: a wrong type, an id past 32 bits (4294967296 is 2^32), an unknown
// action type, a list given as a string, a batch with one bad entry, an action type without an id,
// and a listener without an event.
TEST_F(NotificationServiceTest, FailuresAndBadArgumentsAreAnsweredAsErrors) {
    server_->refuse = true;
    const Outcome refused = answer("notify", {{"options", {{"title", "x"}}}});
    EXPECT_FALSE(refused.resolved);
    EXPECT_EQ(refused.value, "the server refused it");
    EXPECT_EQ(answer("get_active").value, Json::array());
    server_->refuse = false;

    const std::pair<std::string, Json> bad[] = {
        {"notify", {{"options", {{"title", 3}}}}},
        {"notify", {{"options", {{"id", "7"}}}}},
        {"notify", {{"options", {{"id", 4294967296}}}}},
        {"notify", {{"options", {{"actionTypeId", "unknown"}}}}},
        {"cancel", {{"notifications", "all"}}},
        {"batch", {{"notifications", Json::array({{{"title", "ok"}}, {{"body", 1}}})}}},
        {"register_action_types", {{"types", Json::array({{{"actions", Json::array()}}})}}},
        {"register_listener", Json::object()},
    };
    for (const auto& [command, arguments] : bad) {
        const Outcome outcome = answer(command, arguments);
        EXPECT_FALSE(outcome.resolved) << command << " " << arguments;
        EXPECT_TRUE(outcome.value.is_string()) << outcome.value;
    }
    // The bad batch showed none of its entries.
    std::lock_guard guard(server_->lock);
    // The first batch entry was valid, so the batch was checked as a whole before any entry
    // reached the backend.
    EXPECT_TRUE(server_->shown.empty());
}

// A registered action type gives the note its actions. An action event from the server reaches the
// page as a script evaluated in the main webview, carrying the action id, the id register_listener
// answered, and the family word.
TEST_F(NotificationServiceTest, ActionsReachThePageListeners) {
    ASSERT_TRUE(answer("register_action_types",
                       {{"types", Json::array({{{"id", "visit"},
                                                {"actions", Json::array({{{"id", "open"}, {"title", "Открыть"}}})}}})}})
                    .resolved);
    const Outcome listener = answer("register_listener", {{"event", "actionPerformed"}});
    ASSERT_TRUE(listener.resolved);
    ASSERT_TRUE(answer("notify", {{"options", {{"title", "Запись"}, {"id", 3}, {"actionTypeId", "visit"}}}}).resolved);
    {
        std::lock_guard guard(server_->lock);
        ASSERT_EQ(server_->shown.size(), 1u);
        ASSERT_EQ(server_->shown[0].actions.size(), 1u);
        EXPECT_EQ(server_->shown[0].actions[0].title, "Открыть");
    }
    // Cleared so that only scripts from this event are found.
    platform_.state.log.clear();
    server_->sink(NotificationEvent{NotificationEvent::Kind::action, 3, "open"});
    ASSERT_TRUE(pump_until([&] { return !platform_.state.log.starting_with("webview main: eval").empty(); }));
    const std::string script = platform_.state.log.starting_with("webview main: eval")[0];
    EXPECT_NE(script.find("\"actionId\":\"open\""), std::string::npos) << script;
    EXPECT_NE(script.find("\"id\":" + listener.value.dump()), std::string::npos) << script;
    // The event service counts its ids on its own: the family word keeps the two apart.
    EXPECT_NE(script.find("\"family\":\"notification\""), std::string::npos) << script;
}

// What the worker's thread logged: panic reports through the hook and plain lines.
struct WorkerLog {
    // The members are static so the hook and the writer can be given as plain functions; the mutex
    // guards lines, which the worker thread writes.
    static inline std::mutex lock;
    static inline std::vector<std::string> lines;
    static void panic_entry(const PanicReport& report) { line("PANIC: " + report.text()); }
    static void line(std::string_view text) {
        std::lock_guard guard(lock);
        lines.emplace_back(text);
    }
    static std::vector<std::string> taken() {
        std::lock_guard guard(lock);
        // Swaps the lines out, leaving the list empty for the next round.
        return std::exchange(lines, {});
    }
};

// For each failure kind the fixture is rebuilt around a new Server. One note is shown; the next
// show fails while a second call waits in the queue, and then both calls, and any later notify,
// are answered with the stopped text. get_active still answers, the event loop is not marked
// panicked, and the log holds the panic report and one line saying notifications are off.
TEST_F(NotificationServiceTest, AFailingBackendIsLoggedAndAnsweredWithErrorsWhileTheProgramGoesOn) {
    const std::string stopped = "the notification service stopped after a failure on its thread";
    const std::pair<std::function<void()>, std::string> failures[] = {
        {[] { panic("сервер уведомлений сломан"); }, "сервер уведомлений сломан"},
        {[] { throw std::bad_alloc(); }, "std::bad_alloc"},
    };
    set_panic_hook(WorkerLog::panic_entry);
    set_log_writer(WorkerLog::line);
    for (const auto& [failure, text] : failures) {
        TearDown();
        server_ = std::make_shared<Server>();
        SetUp();
        // Drops lines from earlier rounds and from setup.
        WorkerLog::taken();
        ASSERT_TRUE(answer("notify", {{"options", {{"title", "до сбоя"}}}}).resolved);
        // Set only after the first note, so that note is shown normally and stays the one active
        // note.
        server_->fail = failure;
        // hang holds the failing call in show until the queued call is in line behind it.
        server_->hang = true;
        auto failing = call("notify", {{"options", {{"title", "сбой"}}}});
        wait_blocked(1);
        auto queued = call("notify", {{"options", {{"title", "в очереди"}}}});
        server_->release();

        ASSERT_TRUE(pump_until([&] { return failing->answered && queued->answered; })) << text;
        EXPECT_FALSE(failing->resolved);
        EXPECT_EQ(failing->value, stopped);
        EXPECT_EQ(queued->value, stopped);
        const Outcome later = answer("notify", {{"options", {{"title", "после сбоя"}}}});
        EXPECT_FALSE(later.resolved);
        EXPECT_EQ(later.value, stopped);
        // What needs no server still answers, and the program's loop was not told to end.
        EXPECT_EQ(answer("get_active").value.size(), 1u);
        EXPECT_FALSE(event_loop::panicked());

        const auto lines = WorkerLog::taken();
        ASSERT_EQ(lines.size(), 2u) << text;
        EXPECT_TRUE(lines[0].starts_with("PANIC: panicked at ")) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(text)) << lines[0];
        EXPECT_EQ(lines[1], "уведомления отключены до конца работы: сбой в потоке службы уведомлений");
        std::lock_guard guard(server_->lock);
        EXPECT_EQ(server_->shown.size(), 1u);
    }
    // Unset so later tests do not write into WorkerLog.
    set_log_writer(nullptr);
    set_panic_hook(nullptr);
}

// Permissions always answer granted, and channels are accepted but never listed. An unknown
// command makes handle answer false; that call carries no webview, no handle and an empty
// Responder.
TEST_F(NotificationServiceTest, DesktopAnswersForPermissionsAndChannels) {
    EXPECT_EQ(answer("request_permission").value, "granted");
    EXPECT_EQ(answer("permission_state").value, "granted");
    EXPECT_EQ(answer("check_permissions").value, "granted");
    EXPECT_TRUE(answer("create_channel", {{"id", "visits"}, {"name", "Записи"}}).resolved);
    EXPECT_EQ(answer("list_channels").value, Json::array());
    EXPECT_TRUE(answer("delete_channel", {{"id", "visits"}}).resolved);
    ServiceCall unknown{"frobnicate", Json::object(), nullptr, nullptr, Responder(), {}};
    EXPECT_FALSE(service_->handle(unknown));
}

}  // namespace
}  // namespace brivelta::platform::gtk
