#pragma once
// Window classes of the backend and the link from a window handle to the object behind it.

#include <windows.h>

#include "platform/result.hpp"

namespace brivelta::platform::win32 {

// Registers the class once per process (later calls answer the same result).
Status register_window_class(const wchar_t* name, WNDPROC procedure, HICON icon = nullptr);

// The object handed to CreateWindowExW as its last argument, kept in the window's user data
// from WM_NCCREATE on; nothing before that.
template <class T>
T* window_owner(HWND window, UINT message, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        return owner;
    }
    return reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The last Win32 error as a text for an error result, after the words that say what failed.
std::unexpected<Error> last_error(std::string what);

}  // namespace brivelta::platform::win32
