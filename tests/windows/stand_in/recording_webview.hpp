#pragma once
// A web-view engine for the test build of the program: the real Win32 window, tray and hot
// keys, with a web view that only records what it is asked to do, one line each, in
// "brivelta-webview-record.txt" in the temporary folder: "created LABEL PAGE" and "eval SCRIPT".

#include <memory>

#include "platform/win32/webview_engine.hpp"

namespace brivelta::windows_test {

std::shared_ptr<platform::win32::WebviewEngine> create_recording_engine();

}  // namespace brivelta::windows_test
