/*
 * Registers each window class name at most once per process behind a mutex, and turns the last
 * Win32 error into an error result.
 */
#include "platform/win32/window_class.hpp"

#include <map>
#include <mutex>
#include <string>

#include "platform/os/os.hpp"

namespace brivelta::platform::win32 {

Status register_window_class(const wchar_t* name, WNDPROC procedure, HICON icon) {
    static std::mutex lock;
    // The map is keyed by name only: a later call with another procedure or icon gets the first
    // call's result, and a failed registration is remembered as a failure.
    static std::map<std::wstring, Status> registered;
    const std::lock_guard guard(lock);
    if (const auto found = registered.find(name); found != registered.end()) return found->second;

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.hIcon = icon;
    window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // COLOR_WINDOW + 1 is the Win32 way to name a system-colour brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = name;
    Status status;
    if (::RegisterClassExW(&window_class) == 0) status = last_error("cannot register a window class");
    return registered.emplace(name, status).first->second;
}

std::unexpected<Error> last_error(std::string what) {
    const auto code = static_cast<int>(::GetLastError());
    return fail(std::move(what) + ": " + os::error_text(code));
}

}  // namespace brivelta::platform::win32
