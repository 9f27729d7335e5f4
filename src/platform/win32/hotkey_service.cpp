// MOD_NOREPEAT asks the system not to repeat a held hot key, but not every system honours it
// (Wine repeats WM_HOTKEY about fifteen times a second). So the service drops repeats itself: after
// a press it ignores the hot key until a watcher thread, polling the key's state every 50 ms,
// has seen the key go up; the watcher reports the release and then posts the "up" back to the
// UI thread, behind any repeats already queued.

#include "platform/win32/hotkey_service.hpp"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/os/os.hpp"
#include "platform/win32/guarded.hpp"
#include "platform/win32/hotkey_keys.hpp"
#include "platform/win32/window_class.hpp"

namespace brivelta::platform::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"BriveltaHotKeys";
constexpr UINT kReleased = WM_APP + 1;  // wparam: the hot key's index
constexpr auto kReleasePoll = std::chrono::milliseconds(50);

class Win32HotKeyService final : public Service {
public:
    Win32HotKeyService(std::vector<HotKey> hot_keys, HotKeyHandler handler)
        : hot_keys_(std::move(hot_keys)), handler_(std::move(handler)), keys_(hot_keys_.size()) {}

    ~Win32HotKeyService() override {
        {
            const std::lock_guard guard(stop_lock_);
            stopping_ = true;
        }
        stop_signal_.notify_all();
        for (auto& key : keys_) {
            if (key.watcher.joinable()) key.watcher.join();
        }
        unregister_all();
        if (window_ != nullptr) {
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            ::DestroyWindow(window_);
        }
    }

    std::string_view name() const override { return "global-shortcut"; }

    Status setup(AppHandle& app) override {
        if (window_ != nullptr) return {};
        if (auto registered = register_window_class(kWindowClass, &Win32HotKeyService::procedure); !registered) {
            return registered;
        }
        window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), this);
        if (window_ == nullptr) return last_error("cannot create the hot keys' message window");
        for (std::size_t index = 0; index < hot_keys_.size(); ++index) {
            if (auto status = register_one(index); !status) {
                unregister_all();
                return status;
            }
        }
        app_ = &app;
        return {};
    }

    // The service offers the page no commands of its own.
    bool handle(ServiceCall&) override { return false; }

private:
    struct KeyState {
        bool registered = false;
        bool held = false;
        unsigned virtual_key = 0;
        std::thread watcher;
    };

    Status register_one(std::size_t index) {
        const HotKey& hot_key = hot_keys_[index];
        const auto code = virtual_key(hot_key.key);
        if (!code) return fail("the hot key " + to_string(hot_key) + " names a key that Windows has no code for");
        const auto id = static_cast<int>(index + 1);
        if (!::RegisterHotKey(window_, id, modifier_flags(hot_key.modifiers) | MOD_NOREPEAT, *code)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HOTKEY_ALREADY_REGISTERED)
                return fail("HotKey already registered: " + to_string(hot_key));
            return fail("cannot register the hot key " + to_string(hot_key) + ": " +
                        os::error_text(static_cast<int>(error)));
        }
        keys_[index].registered = true;
        keys_[index].virtual_key = *code;
        return {};
    }

    void unregister_all() {
        for (std::size_t index = 0; index < keys_.size(); ++index) {
            if (!keys_[index].registered) continue;
            ::UnregisterHotKey(window_, static_cast<int>(index + 1));
            keys_[index].registered = false;
        }
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = window_owner<Win32HotKeyService>(window, message, lparam);
        if (self == nullptr || (message != WM_HOTKEY && message != kReleased)) {
            return ::DefWindowProcW(window, message, wparam, lparam);
        }
        const auto index =
            message == WM_HOTKEY ? static_cast<std::size_t>(wparam) - 1 : static_cast<std::size_t>(wparam);
        if (index >= self->keys_.size()) return 0;
        if (message == WM_HOTKEY) {
            self->on_press(index);
        } else {
            self->on_released(index);
        }
        return 0;
    }

    void on_press(std::size_t index) {
        KeyState& key = keys_[index];
        if (key.held || !app_) return;  // a repeat of a key still down
        key.held = true;
        // The watcher of the previous press has posted its release and is ending.
        if (key.watcher.joinable()) key.watcher.join();
        deliver(index, HotKeyState::pressed);
        key.watcher = std::thread([this, index, code = key.virtual_key] { watch_release(index, code); });
    }

    void on_released(std::size_t index) { keys_[index].held = false; }

    void watch_release(std::size_t index, unsigned code) {
        {
            std::unique_lock lock(stop_lock_);
            while ((::GetAsyncKeyState(static_cast<int>(code)) & 0x8000) != 0) {
                if (stop_signal_.wait_for(lock, kReleasePoll, [this] { return stopping_; })) return;
            }
        }
        deliver(index, HotKeyState::released);
        ::PostMessageW(window_, kReleased, index, 0);
    }

    // Presses come on the UI thread, releases from a watcher; the handler sees one at a time.
    void deliver(std::size_t index, HotKeyState state) {
        const std::lock_guard guard(handler_lock_);
        if (!handler_) return;
        const HotKey& hot_key = hot_keys_[index];
        guarded([&] { handler_(*app_, hot_key, HotKeyEvent{hot_key.id, state}); });
    }

    std::vector<HotKey> hot_keys_;
    HotKeyHandler handler_;
    std::vector<KeyState> keys_;
    AppHandle* app_ = nullptr;
    HWND window_ = nullptr;
    std::mutex handler_lock_;
    std::mutex stop_lock_;
    std::condition_variable stop_signal_;
    bool stopping_ = false;
};

}  // namespace

std::unique_ptr<Service> create_global_shortcut_service(std::vector<HotKey> hot_keys, HotKeyHandler handler) {
    return std::make_unique<Win32HotKeyService>(std::move(hot_keys), std::move(handler));
}

}  // namespace brivelta::platform::win32
