// A helper that the Windows desktop tests run in the program's Wine prefix: it reads and
// drives the program's windows through Win32, as the program's own Windows would see them
// (Wine writes no Win32 size limits into the X window, so sizes are read here). One command a
// run; the answer goes to standard output as "key=value" words.
//
//   window                 the main window: visible, iconic, foreground, client and outer size
//   resize W H             sets the main window's outer size, then answers as "window"
//   close                  posts WM_CLOSE to the main window
//   dialog [close]         the window titled "Error": whether it is visible, where, the
//                          class and text of each control; "close" presses its OK button
//   menu                   the open popup menu's rectangle, or "menu=none"
//   taskbar                the taskbar's rectangle
//   hold                   keeps a hidden window on the desktop until ended: Wine closes a
//                          virtual desktop a second after the last program with a window on it
//                          has gone, and the tests start and end programs there one after another

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/os/utf16_win32.hpp"

namespace {

using brivelta::platform::win32::utf16_to_utf8;

std::string text_of(HWND window) {
    wchar_t buffer[4096] = {};
    const int length = ::GetWindowTextW(window, buffer, 4096);
    return utf16_to_utf8(std::wstring_view(buffer, static_cast<std::size_t>(length))).value_or("<invalid>");
}

void print_rect(const char* name, const RECT& rect) {
    std::printf("%s=%ld,%ld,%ld,%ld\n", name, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

HWND main_window() { return ::FindWindowW(L"BriveltaMainWindow", nullptr); }

int describe_window() {
    const HWND window = main_window();
    if (window == nullptr) {
        std::printf("window=none\n");
        return 1;
    }
    RECT client{};
    ::GetClientRect(window, &client);
    RECT outer{};
    ::GetWindowRect(window, &outer);
    std::printf("title=%s\n", text_of(window).c_str());
    std::printf("visible=%d\n", ::IsWindowVisible(window) ? 1 : 0);
    std::printf("iconic=%d\n", ::IsIconic(window) ? 1 : 0);
    std::printf("foreground=%d\n", ::GetForegroundWindow() == window ? 1 : 0);
    std::printf("client=%ldx%ld\n", client.right - client.left, client.bottom - client.top);
    print_rect("outer", outer);
    return 0;
}

int resize(int width, int height) {
    const HWND window = main_window();
    if (window == nullptr) return describe_window();
    ::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return describe_window();
}

int close_main() {
    const HWND window = main_window();
    if (window == nullptr) return describe_window();
    return ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

BOOL CALLBACK print_child(HWND child, LPARAM) {
    wchar_t class_name[256] = {};
    ::GetClassNameW(child, class_name, 256);
    std::printf("control=%s|%s\n", utf16_to_utf8(class_name).value_or("?").c_str(), text_of(child).c_str());
    return TRUE;
}

int dialog(bool close) {
    const HWND window = ::FindWindowW(L"#32770", L"Error");
    if (window == nullptr) {
        std::printf("dialog=none\n");
        return 1;
    }
    RECT rect{};
    ::GetWindowRect(window, &rect);
    std::printf("title=%s\n", text_of(window).c_str());
    std::printf("visible=%d\n", ::IsWindowVisible(window) ? 1 : 0);
    print_rect("dialog", rect);
    ::EnumChildWindows(window, print_child, 0);
    std::fflush(stdout);
    if (!close) return 0;
    return ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0) ? 0 : 1;
}

struct FoundMenu {
    HWND window = nullptr;
};

BOOL CALLBACK find_menu(HWND window, LPARAM found) {
    wchar_t class_name[16] = {};
    ::GetClassNameW(window, class_name, 16);
    if (std::wstring_view(class_name) == L"#32768" && ::IsWindowVisible(window)) {
        reinterpret_cast<FoundMenu*>(found)->window = window;
        return FALSE;
    }
    return TRUE;
}

int menu() {
    FoundMenu found;
    ::EnumWindows(find_menu, reinterpret_cast<LPARAM>(&found));
    if (found.window == nullptr) {
        std::printf("menu=none\n");
        return 0;
    }
    RECT rect{};
    ::GetWindowRect(found.window, &rect);
    print_rect("menu", rect);
    return 0;
}

int taskbar() {
    const HWND window = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (window == nullptr) {
        std::printf("taskbar=none\n");
        return 1;
    }
    RECT rect{};
    ::GetWindowRect(window, &rect);
    print_rect("taskbar", rect);
    return 0;
}

int hold() {
    if (::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr) == nullptr) return 1;
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "window") return describe_window();
    if (command == "resize" && argc == 4) return resize(std::atoi(argv[2]), std::atoi(argv[3]));
    if (command == "close") return close_main();
    if (command == "dialog") return dialog(argc > 2 && std::string_view(argv[2]) == "close");
    if (command == "menu") return menu();
    if (command == "taskbar") return taskbar();
    if (command == "hold") return hold();
    std::fprintf(stderr, "usage: windows_probe window|resize W H|close|dialog [close]|menu|taskbar|hold\n");
    return 2;
}
