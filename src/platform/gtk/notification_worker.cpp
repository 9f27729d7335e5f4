#include "platform/gtk/notification_worker.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/callback_boundary.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/services/notification_service.hpp"
#include "platform/log_sink.hpp"

namespace brivelta::platform::gtk {

struct NotificationWorker::Shared {
    std::string app_id;
    BackendFactory factory;
    EventHandler on_event;

    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    bool draining = false;  // a drain is scheduled or running
    bool stopping = false;
    bool finished = false;
    bool failed = false;                     // the backend failed for good: every job is answered with an error
    NotificationBackend* backend = nullptr;  // set and used on the worker thread

    ~Shared() {
        if (loop) g_main_loop_unref(loop);
        if (context) g_main_context_unref(context);
    }
};

namespace {

using Shared = NotificationWorker::Shared;

struct Posted {
    std::function<void()> fn;
};

gboolean run_posted(gpointer data) {
    auto* posted = static_cast<Posted*>(data);
    guarded([&] { posted->fn(); });
    return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<Posted*>(data); }

// On the worker thread a failure must not end the program's loop (as the UI thread's
// trampoline would): what fails there is contained, logged and answered as an error.
gboolean run_on_worker(gpointer data) {
    auto* posted = static_cast<Posted*>(data);
    (void)contain_failure([&] { posted->fn(); });
    return G_SOURCE_REMOVE;
}

// Attaches fn to the worker's context as an idle source. Never g_main_context_invoke: from a
// thread that can take the context it would run fn at once, inside the caller's lock.
void attach(GMainContext* context, std::function<void()> fn) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, run_on_worker, new Posted{std::move(fn)}, free_posted);
    g_source_attach(source, context);
    g_source_unref(source);
}

Status stopped_after_failure() { return fail("the notification service stopped after a failure on its thread"); }

void answer(NotificationWorker::Job& job, Status outcome) {
    if (!job.done) return;
    post_to_ui_thread(
        [done = std::move(job.done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
}

// After a failure of the backend nothing more is asked of it (its state is unknown): the jobs
// that wait are answered with an error, and so is every later one. Called on the worker thread.
void fail_for_good(Shared& shared, std::vector<NotificationWorker::Job> unanswered) {
    {
        std::lock_guard guard(shared.lock);
        shared.failed = true;
        shared.draining = false;
        for (auto& job : shared.queue) unanswered.push_back(std::move(job));
        shared.queue.clear();
    }
    log_line("уведомления отключены до конца работы: сбой в потоке службы уведомлений");
    for (auto& job : unanswered) answer(job, stopped_after_failure());
    g_main_loop_quit(shared.loop);
}

// Runs the queued jobs one by one, on the worker thread; a job posted meanwhile is taken in
// the same pass.
void drain(Shared& shared) {
    for (;;) {
        NotificationWorker::Job job;
        {
            std::lock_guard guard(shared.lock);
            if (shared.queue.empty() || shared.stopping || shared.failed || !shared.backend) {
                shared.draining = false;
                return;
            }
            job = std::move(shared.queue.front());
            shared.queue.pop_front();
        }
        Status outcome;
        const bool survived = contain_failure([&] {
            outcome = job.kind == NotificationWorker::Job::Kind::show ? shared.backend->show(job.note)
                                                                      : shared.backend->close(job.note.id);
        });
        if (!survived) {
            std::vector<NotificationWorker::Job> unanswered;
            unanswered.push_back(std::move(job));
            fail_for_good(shared, std::move(unanswered));
            return;
        }
        answer(job, std::move(outcome));
    }
}

// Called with shared->lock held.
void schedule_drain(const std::shared_ptr<Shared>& shared) {
    if (shared->draining || shared->stopping) return;
    shared->draining = true;
    attach(shared->context, [weak = std::weak_ptr<Shared>(shared)] {
        if (auto held = weak.lock()) drain(*held);
    });
}

void thread_main(std::shared_ptr<Shared> shared) {
    g_main_context_push_thread_default(shared->context);
    auto sink = [weak = std::weak_ptr<Shared>(shared)](NotificationEvent event) {
        auto held = weak.lock();
        if (!held) return;
        std::lock_guard guard(held->lock);
        if (!held->on_event) return;
        post_to_ui_thread([handler = held->on_event, event = std::move(event)] { handler(event); });
    };
    std::unique_ptr<NotificationBackend> backend;
    (void)contain_failure([&] { backend = shared->factory(shared->app_id, sink); });
    bool run = false;
    {
        std::lock_guard guard(shared->lock);
        shared->backend = backend.get();
        // Jobs posted before the backend existed are waiting for this first drain.
        shared->draining = false;
        run = !shared->stopping && backend;
        if (run && !shared->queue.empty()) schedule_drain(shared);
    }
    if (!backend) fail_for_good(*shared, {});
    if (run) g_main_loop_run(shared->loop);
    {
        std::lock_guard guard(shared->lock);
        shared->backend = nullptr;
    }
    backend.reset();
    g_main_context_pop_thread_default(shared->context);
    std::lock_guard guard(shared->lock);
    shared->finished = true;
    shared->changed.notify_all();
}

}  // namespace

void post_to_ui_thread(std::function<void()> fn) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new Posted{std::move(fn)}, free_posted);
}

Result<std::unique_ptr<NotificationWorker>> NotificationWorker::start(std::string app_id, BackendFactory factory,
                                                                      EventHandler on_event) {
    auto shared = std::make_shared<Shared>();
    shared->app_id = std::move(app_id);
    shared->factory = std::move(factory);
    shared->on_event = std::move(on_event);
    shared->context = g_main_context_new();
    shared->loop = g_main_loop_new(shared->context, FALSE);
    // Until the thread has its backend, posted jobs only queue up.
    shared->draining = true;
    try {
        std::thread(thread_main, shared).detach();
    } catch (const std::system_error& error) {
        return fail(std::string("cannot start the notification thread: ") + error.what());
    }
    return std::unique_ptr<NotificationWorker>(new NotificationWorker(std::move(shared)));
}

NotificationWorker::~NotificationWorker() {
    std::deque<Job> dropped;  // answered as dropped once the lock is let go
    std::unique_lock guard(shared_->lock);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
    shared_->on_event = nullptr;
    // Queued in the loop rather than called: a loop that has not started yet would miss it.
    attach(shared_->context, [loop = shared_->loop] { g_main_loop_quit(loop); });
    // A thread stuck in a call to a server that does not answer ends by itself later; it
    // holds its own share of the state.
    shared_->changed.wait_for(guard, std::chrono::seconds(1), [&] { return shared_->finished; });
    guard.unlock();
}

void NotificationWorker::post(Job job) {
    {
        std::lock_guard guard(shared_->lock);
        if (shared_->stopping) return;
        if (!shared_->failed) {
            shared_->queue.push_back(std::move(job));
            schedule_drain(shared_);
            return;
        }
    }
    answer(job, stopped_after_failure());
}

std::vector<NotificationWorker::Job> NotificationWorker::withdraw(const std::optional<std::vector<std::int32_t>>& ids) {
    std::lock_guard guard(shared_->lock);
    std::vector<Job> taken;
    std::erase_if(shared_->queue, [&](Job& job) {
        const bool named = !ids || std::ranges::find(*ids, job.note.id) != ids->end();
        if (job.kind != Job::Kind::show || !named) return false;
        taken.push_back(std::move(job));
        return true;
    });
    return taken;
}

std::vector<Note> NotificationWorker::queued_notes() const {
    std::lock_guard guard(shared_->lock);
    std::vector<Note> notes;
    for (const Job& job : shared_->queue) {
        if (job.kind == Job::Kind::show) notes.push_back(job.note);
    }
    return notes;
}

std::unique_ptr<Service> create_notification_service(BackendFactory factory) {
    return services::create_notification_service(
        [factory = std::move(factory)](std::string app_id, services::NotificationQueue::EventHandler on_event)
            -> Result<std::unique_ptr<services::NotificationQueue>> {
            auto worker = NotificationWorker::start(std::move(app_id), factory, std::move(on_event));
            if (!worker) return std::unexpected(worker.error());
            return std::unique_ptr<services::NotificationQueue>(std::move(*worker));
        });
}

}  // namespace brivelta::platform::gtk
