/*
 * Shared helpers for the Windows tests: host detection, path and file handling, throwaway folders,
 * and child processes. ScratchFolder and ChildProcess tie cleanup to destruction, so a failing
 * test still removes its folder and ends its child. run_child_mode is the other half of the child
 * processes: main calls it first, and when the test program is started with "--append-log TAG
 * COUNT EVENT" it becomes a log writer that waits for the named event before writing.
 */
#include "windows_support.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string_view>
#include <utility>

#include "log/log.hpp"

namespace brivelta::windows_test {

// Wine's ntdll exports wine_get_version while Windows' does not, so its presence marks Wine.
bool running_under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A Unix path from the build, such as /build/a.exe, becomes Z:\build\a.exe, Wine's drive for the
// Unix root; a path not starting with '/' passes through unchanged.
std::filesystem::path build_machine_path(const std::string& path) {
    if (!path.starts_with('/')) return std::filesystem::path(path);
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return std::filesystem::path(windows);
}

// nullopt only when the file cannot be opened, while an empty file gives an empty string, so tests
// can tell an absent file from an empty one.
std::optional<std::string> file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Splits on '\n' only, so a '\r' stays in its line; a final line end adds no empty line, which
// makes "a\nb\n" two lines and "" none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

namespace {
std::filesystem::path trimmed(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}
}  // namespace

std::filesystem::path system_temp_folder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    return trimmed(std::wstring(buffer, length));
}

std::filesystem::path environment_folder(const wchar_t* variable) {
    wchar_t buffer[32768] = {};
    // 32768 characters holds the largest environment value; an unset variable gives length 0 and
    // so an empty path.
    const DWORD length = ::GetEnvironmentVariableW(variable, buffer, 32768);
    return trimmed(std::wstring(buffer, length));
}

ScratchFolder::ScratchFolder() {
    std::random_device random;
    // Two random draws are joined to make a name clash with another run's folder unlikely.
    path_ = system_temp_folder() / ("brivelta-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Read-only files that a test made would stop the removal.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::optional<ChildProcess> ChildProcess::start(const std::filesystem::path& program, const std::wstring& arguments) {
    // The program is quoted as the first token so that spaces in its path survive command-line
    // parsing.
    std::wstring command_line = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return std::nullopt;
    }
    ::CloseHandle(process.hThread);
    return ChildProcess(process.hProcess);
}

// The moved-from object holds null, so its destructor neither ends nor closes the process.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : process_(std::exchange(other.process_, nullptr)) {}

ChildProcess::~ChildProcess() {
    if (process_ == nullptr) return;
    // A child that outlived its test is not left behind.
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_, 99);
        ::WaitForSingleObject(process_, 5000);
    }
    ::CloseHandle(process_);
}

// nullopt on timeout or when the exit code cannot be read; otherwise the child's exit code.
std::optional<DWORD> ChildProcess::wait(DWORD milliseconds) {
    if (::WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_, &code)) return std::nullopt;
    return code;
}

std::filesystem::path this_program() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return buffer;
}

// Returns nullopt unless exactly the four arguments of the log-writer mode are given, so main goes
// on to GoogleTest. Otherwise the result is the exit code: 2 if the event cannot be opened, 3 if
// it is not signaled within 30 s, and 0 after writing COUNT lines, "TAG 0" through "TAG COUNT-1".
std::optional<int> run_child_mode(int argc, char** argv) {
    if (argc != 5 || std::string_view(argv[1]) != "--append-log") return std::nullopt;
    const std::string tag = argv[2];
    const int count = std::stoi(argv[3]);
    const HANDLE go = ::OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
    if (go == nullptr) return 2;
    // Both writers start together, so that their entries meet in the file.
    const bool started = ::WaitForSingleObject(go, 30000) == WAIT_OBJECT_0;
    ::CloseHandle(go);
    if (!started) return 3;
    for (int i = 0; i < count; ++i) log::append_log_line(tag + " " + std::to_string(i));
    return 0;
}

}  // namespace brivelta::windows_test
