// Threads with a chosen stack size on POSIX systems.

#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/os/os.hpp"
#include "platform/panic.hpp"

namespace brivelta::platform::os {
namespace {

struct Task {
    std::string name;
    std::function<void()> body;
};

// The thread's start routine is called from C: nothing may unwind out of it. A panic has
// already been reported by the hook; the body is expected to catch its own panics when its
// caller needs to know about them.
extern "C" void* run_task(void* raw) {
    std::unique_ptr<Task> task(static_cast<Task*>(raw));
    // Linux limits thread names to 15 bytes.
    ::pthread_setname_np(::pthread_self(), task->name.substr(0, 15).c_str());
    try {
        task->body();
    } catch (const PanicUnwind&) {
    } catch (...) {
    }
    return nullptr;
}

class PosixThread final : public Thread {
public:
    explicit PosixThread(pthread_t handle) : handle_(handle) {}
    ~PosixThread() override {
        // A thread that is never waited for still must not leak its resources.
        if (joinable_) ::pthread_detach(handle_);
    }
    void join() override {
        if (!std::exchange(joinable_, false)) return;
        ::pthread_join(handle_, nullptr);
    }

private:
    pthread_t handle_;
    bool joinable_ = true;
};

}  // namespace

Result<std::unique_ptr<Thread>> spawn_thread(std::size_t stack_bytes, std::string name, std::function<void()> body) {
    pthread_attr_t attributes;
    if (const int error = ::pthread_attr_init(&attributes); error != 0) return fail(error_text(error));
    struct AttributesGuard {
        pthread_attr_t* attributes;
        ~AttributesGuard() { ::pthread_attr_destroy(attributes); }
    } guard{&attributes};

    if (const int error = ::pthread_attr_setstacksize(&attributes, stack_bytes); error != 0) {
        return fail(error_text(error));
    }
    auto task = std::make_unique<Task>(Task{std::move(name), std::move(body)});
    pthread_t handle{};
    if (const int error = ::pthread_create(&handle, &attributes, run_task, task.get()); error != 0) {
        return fail(error_text(error));
    }
    task.release();  // the thread owns it now
    return std::make_unique<PosixThread>(handle);
}

}  // namespace brivelta::platform::os
