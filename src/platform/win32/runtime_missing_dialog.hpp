#pragma once
// The modal dialog titled "Error" that tells the user the WebView2 runtime is missing and
// links to its download page. Returns once the user has closed it.

#include <string_view>

namespace brivelta::platform::win32 {

inline constexpr std::wstring_view kRuntimeDownloadPage = L"https://developer.microsoft.com/microsoft-edge/webview2/";

void show_runtime_missing_dialog();

}  // namespace brivelta::platform::win32
