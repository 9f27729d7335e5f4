// The notification service over a queue the test runs by hand, without a toolkit: which notes
// are pending and which active, what a cancel withdraws, and where a server's action goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "context/app_context.hpp"
#include "platform/services/notification_service.hpp"
#include "support/recording_platform.hpp"

namespace brivelta::platform::services {
namespace {

// Holds the jobs until the test lets the "server" take them; every job succeeds.
class HandQueue final : public NotificationQueue {
public:
    // Jobs wait in arrival order until run_all; nothing reaches the "server" before then.
    void post(Job job) override { jobs.push_back(std::move(job)); }
    // Takes back only show jobs: those whose note id is in ids, or all of them when ids is absent.
    // Other kinds of job stay queued. The taken jobs are returned to the caller without their done
    // being run.
    std::vector<Job> withdraw(const std::optional<std::vector<std::int32_t>>& ids) override {
        std::vector<Job> taken;
        std::erase_if(jobs, [&](Job& job) {
            const bool named = !ids || std::ranges::find(*ids, job.note.id) != ids->end();
            if (job.kind != Job::Kind::show || !named) return false;
            taken.push_back(std::move(job));
            return true;
        });
        return taken;
    }
    // Pending notes as the service sees them: the notes of the queued show jobs, in posting order.
    std::vector<Note> queued_notes() const override {
        std::vector<Note> notes;
        for (const Job& job : jobs) {
            if (job.kind == Job::Kind::show) notes.push_back(job.note);
        }
        return notes;
    }
    // Plays the server by popping jobs front first and reporting each as a success, calling done
    // with an empty value. A done that posts a new job gets it run in the same loop, because the
    // deque is checked again each round.
    void run_all() {
        while (!jobs.empty()) {
            Job job = std::move(jobs.front());
            jobs.pop_front();
            if (job.done) job.done({});
        }
    }

    std::deque<Job> jobs;
    // Filled in by the factory in SetUp; tests call it to play an event coming from the server.
    EventHandler on_event;
};

class NotificationLogic : public ::testing::Test {
protected:
    void SetUp() override {
        platform_.state.context = std::make_unique<context::AppContext>();
        platform_.state.context->config.identifier = "ru.brivelta.desktop";
        platform_.state.handle.add_window("main");
        // The factory hands the event handler to the queue and keeps only a non-owning pointer in
        // queue_. The queue itself goes to the service through the returned Result.
        service_ = create_notification_service([this](std::string, NotificationQueue::EventHandler on_event) {
            auto queue = std::make_unique<HandQueue>();
            queue->on_event = std::move(on_event);
            queue_ = queue.get();
            return Result<std::unique_ptr<NotificationQueue>>(std::move(queue));
        });
        ASSERT_TRUE(service_->setup(platform_.state.handle));
    }

    using Answer = std::optional<std::pair<bool, Json>>;
    // The answer so far: a command whose notes wait in the queue answers only when they ran.
    std::shared_ptr<Answer> call(std::string command, Json arguments) {
        // The answer lives in a shared_ptr captured by the responder. A reply that comes later,
        // from run_all, therefore still lands where the test looks.
        auto answer = std::make_shared<Answer>();
        ServiceCall service_call{std::move(command),
                                 std::move(arguments),
                                 platform_.state.handle.webview("main"),
                                 &platform_.state.handle,
                                 Responder([answer](bool resolved, Json value) { answer->emplace(resolved, value); }),
                                 document};
        EXPECT_TRUE(service_->handle(service_call));
        return answer;
    }
    // Meant for commands that answer at once; a command that has not answered yields an empty
    // array.
    Json ids_of(const std::string& command) {
        const auto answer = call(command, Json::object());
        Json ids = Json::array();
        if (!*answer) return ids;
        for (const Json& note : (*answer)->second) ids.push_back(note["id"]);
        return ids;
    }

    testing::RecordingPlatform platform_;
    std::string document = "document-1";  // the calling document's token
    std::unique_ptr<Service> service_;
    HandQueue* queue_ = nullptr;
};

TEST_F(NotificationLogic, NotesArePendingUntilShownAndACancelWithdrawsThem) {
    const auto first = call("notify", {{"options", {{"title", "первое"}, {"id", 1}}}});
    const auto batch = call("batch", {{"notifications", Json::array({{{"id", 2}}, {{"id", 3}}})}});
    EXPECT_FALSE(*first);  // answers once shown
    // Notes from notify and batch alike count as pending, in posting order, until the queue runs.
    EXPECT_EQ(ids_of("get_pending"), Json::array({1, 2, 3}));
    EXPECT_EQ(ids_of("get_active"), Json::array());

    // Cancelling a pending note withdraws its show job from the queue, so the cancel has nothing
    // to wait for.
    const auto cancelled = call("cancel", {{"notifications", Json::array({2})}});
    ASSERT_TRUE(*cancelled);  // nothing of 2 was shown, so nothing waits on the server
    EXPECT_TRUE((*cancelled)->first);
    EXPECT_EQ(ids_of("get_pending"), Json::array({1, 3}));

    queue_->run_all();
    ASSERT_TRUE(*first && *batch);
    EXPECT_EQ(**first, std::make_pair(true, Json(1)));
    // The batch fails as a whole, although note 3 from it is still shown, as get_active confirms
    // below.
    EXPECT_FALSE((*batch)->first);  // one of its notes was withdrawn before it was shown
    EXPECT_EQ(ids_of("get_pending"), Json::array());
    EXPECT_EQ(ids_of("get_active"), Json::array({1, 3}));
    const auto removed = call("remove_active", Json::object());
    EXPECT_FALSE(*removed);  // closes both through the queue
    queue_->run_all();
    EXPECT_TRUE(*removed && (*removed)->first);
    EXPECT_EQ(ids_of("get_active"), Json::array());
}

TEST_F(NotificationLogic, AnActionReachesTheListeningPageUnderTheNotificationFamily) {
    const auto listener = call("register_listener", {{"event", "actionPerformed"}});
    ASSERT_TRUE(*listener && (*listener)->first);
    const auto shown = call("notify", {{"options", {{"title", "Запись"}, {"id", 3}}}});
    queue_->run_all();
    ASSERT_TRUE(*shown && (*shown)->first);
    platform_.state.log.clear();
    // The queue reports an action on note 3 named "open". The service must turn this into exactly
    // one script evaluated in the main webview.
    queue_->on_event(NotificationEvent{NotificationEvent::Kind::action, 3, "open"});
    const auto scripts = platform_.state.log.starting_with("webview main: eval");
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find("\"family\":\"notification\""), std::string::npos) << scripts[0];
    // The script must carry the listener id that register_listener answered with.
    EXPECT_NE(scripts[0].find("\"id\":" + (*listener)->second.dump()), std::string::npos) << scripts[0];
    EXPECT_NE(scripts[0].find("\"title\":\"\\u0417"), std::string::npos) << scripts[0];  // the note's own title
}

TEST_F(NotificationLogic, TheQueueIsBoundedAndABatchBeyondItShowsNone) {
    const std::string refusal = "too many pending notifications: the limit is 1000";
    // 999 notes bring the queue to one short of the limit of 1000, so a batch of two cannot fit
    // and is refused whole.
    for (int id = 1; id <= 999; ++id) call("notify", {{"options", {{"id", id}}}});
    const auto too_many = call("batch", {{"notifications", Json::array({{{"id", 1000}}, {{"id", 1001}}})}});
    ASSERT_TRUE(*too_many);
    EXPECT_EQ(**too_many, std::make_pair(false, Json(refusal)));
    EXPECT_EQ(ids_of("get_pending").size(), 999U);

    // The thousandth note fits and fills the queue, so the next notify is refused at once.
    const auto last = call("show", {{"options", {{"id", 1000}}}});
    const auto beyond = call("notify", {{"options", {{"id", 1001}}}});
    ASSERT_TRUE(*beyond);
    EXPECT_EQ(**beyond, std::make_pair(false, Json(refusal)));
    EXPECT_FALSE(*last);  // still waiting for the server, not refused

    // A withdrawn note and a shown one both leave room.
    call("cancel", {{"notifications", Json::array({1})}});
    EXPECT_EQ(**call("batch", {{"notifications", Json::array({{{"id", 1002}}, {{"id", 1003}}})}}),
              std::make_pair(false, Json(refusal)));  // one place is free, not two
    const auto one_more = call("notify", {{"options", {{"id", 1002}}}});
    EXPECT_FALSE(*one_more);
    // Running the queue shows the 1000 queued notes and frees every place, so a batch of two fits
    // again.
    queue_->run_all();
    EXPECT_EQ(**one_more, std::make_pair(true, Json(1002)));
    const auto after = call("batch", {{"notifications", Json::array({{{"id", 2000}}, {{"id", 2001}}})}});
    EXPECT_FALSE(*after);
    EXPECT_EQ(ids_of("get_pending"), Json::array({2000, 2001}));
}

}  // namespace
}  // namespace brivelta::platform::services
