#include "platform/win32/runtime_missing_dialog.hpp"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace brivelta::platform::win32 {
namespace {

constexpr const wchar_t* kTitle = L"Error";
constexpr const wchar_t* kInstruction = L"Microsoft Edge WebView2 Runtime not found";

std::wstring content(bool with_link) {
    const std::wstring page(kRuntimeDownloadPage);
    const std::wstring link = with_link ? L"<a href=\"" + page + L"\">" + page + L"</a>" : page;
    return L"This program shows its window with the Microsoft Edge WebView2 Runtime, which cannot be "
           L"found on this computer. Download and install it from " +
           link + L", then start the program again.";
}

// The link opens in the user's browser; the dialog stays until it is closed.
HRESULT CALLBACK on_dialog_event(HWND, UINT event, WPARAM, LPARAM lparam, LONG_PTR) {
    if (event == TDN_HYPERLINK_CLICKED && lparam != 0) {
        const auto* address = reinterpret_cast<const wchar_t*>(lparam);
        // Only the page this dialog names is opened, whatever the link text became.
        if (std::wstring_view(address) == kRuntimeDownloadPage) {
            ::ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
        }
    }
    return S_OK;
}

}  // namespace

void show_runtime_missing_dialog() {
    const std::wstring text = content(true);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = kTitle;
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = kInstruction;
    config.pszContent = text.c_str();
    config.pfCallback = on_dialog_event;
    if (SUCCEEDED(::TaskDialogIndirect(&config, nullptr, nullptr, nullptr))) return;

    // Without the task dialog (an old common-controls library), a message box says the same
    // with the address as plain text.
    const std::wstring plain = std::wstring(kInstruction) + L"\n\n" + content(false);
    ::MessageBoxW(nullptr, plain.c_str(), kTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace brivelta::platform::win32
