#pragma once
// Whether the WebView2 runtime is installed, found the documented way: the `pv` value of the
// runtime's EdgeUpdate client key, per machine (both registry views) and per user.

#include <optional>
#include <string>
#include <string_view>

namespace brivelta::platform::win32 {

// A missing or empty value, or "0.0.0.0" (left behind by an uninstall), means not installed.
bool names_installed_runtime(std::optional<std::wstring_view> pv);

// The version of the first installed runtime: HKLM's 32-bit view (where the installer writes
// on 64-bit Windows), HKLM's 64-bit view, then HKCU; nothing when none is installed.
std::optional<std::string> installed_webview_runtime_version();

}  // namespace brivelta::platform::win32
