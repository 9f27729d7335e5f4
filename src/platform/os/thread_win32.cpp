// Threads with a chosen stack size on Windows.

#include <windows.h>
#include <process.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/os/os.hpp"
#include "platform/os/utf16_win32.hpp"
#include "platform/panic.hpp"

namespace brivelta::platform::os {
namespace {

struct Task {
    std::string name;
    std::function<void()> body;
};

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Thread names exist from Windows 10 on; elsewhere the thread simply has none.
void name_current_thread(const std::string& name) {
    static const auto function = [] {
        const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        const FARPROC found = kernel != nullptr ? ::GetProcAddress(kernel, "SetThreadDescription") : nullptr;
        return reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void*>(found));
    }();
    if (function != nullptr) function(::GetCurrentThread(), win32::utf8_to_utf16(name).c_str());
}

// Called by the C run-time: nothing may unwind out of it. A panic has already been reported by
// the hook; the body is expected to catch its own panics when its caller needs to know.
unsigned __stdcall run_task(void* raw) {
    std::unique_ptr<Task> task(static_cast<Task*>(raw));
    name_current_thread(task->name);
    try {
        task->body();
    } catch (const PanicUnwind&) {
    } catch (...) {
    }
    return 0;
}

class Win32Thread final : public Thread {
public:
    explicit Win32Thread(HANDLE handle) : handle_(handle) {}
    ~Win32Thread() override {
        // A thread that is never waited for runs on; only the handle to it is released.
        if (handle_ != nullptr) ::CloseHandle(handle_);
    }
    void join() override {
        const HANDLE handle = std::exchange(handle_, nullptr);
        if (handle == nullptr) return;
        ::WaitForSingleObject(handle, INFINITE);
        ::CloseHandle(handle);
    }

private:
    HANDLE handle_;
};

}  // namespace

Result<std::unique_ptr<Thread>> spawn_thread(std::size_t stack_bytes, std::string name, std::function<void()> body) {
    if (stack_bytes > UINT_MAX) return fail(error_text(ERROR_INVALID_PARAMETER));
    auto task = std::make_unique<Task>(Task{std::move(name), std::move(body)});
    // The size is the stack's reservation, of which pages are committed as the stack grows;
    // without the flag the whole size would be committed up front.
    const auto handle = ::_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_task, task.get(),
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) {
        // _beginthreadex reports through errno; the system's own code is the more telling one.
        const DWORD error = ::GetLastError();
        return fail(error_text(static_cast<int>(error != 0 ? error : ERROR_NOT_ENOUGH_MEMORY)));
    }
    task.release();  // the thread owns it now
    return std::make_unique<Win32Thread>(reinterpret_cast<HANDLE>(handle));
}

}  // namespace brivelta::platform::os
