#pragma once
// Helpers of the Windows tests: where they run, child processes, files and folders.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brivelta::windows_test {

// True under Wine, whose message table words some texts differently from Windows'.
bool running_under_wine();

// A path of the build machine (as the build records it) as this process reaches it: Wine
// shows the build machine's root as drive Z:.
std::filesystem::path build_machine_path(const std::string& path);

// The whole file's bytes, or nothing when it cannot be read.
std::optional<std::string> file_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

// Lines of a text whose lines each end with a line feed (a last line without one is kept).
std::vector<std::string> lines_of(const std::string& text);

// The user's temporary folder as the system's own lookup gives it, without the trailing
// separator.
std::filesystem::path system_temp_folder();
std::filesystem::path environment_folder(const wchar_t* variable);

// A fresh, empty folder under the temporary folder, removed when the value goes away.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Starts a program with a command line and waits for it; answers its exit code.
class ChildProcess {
public:
    static std::optional<ChildProcess> start(const std::filesystem::path& program, const std::wstring& arguments);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();
    // The exit code, or nothing when the child did not end within the time.
    std::optional<DWORD> wait(DWORD milliseconds);

private:
    explicit ChildProcess(HANDLE process) : process_(process) {}
    HANDLE process_;
};

std::filesystem::path this_program();

// A child mode of the test program: `--append-log TAG COUNT EVENT` waits for the named event,
// then appends COUNT log entries "TAG N". Answers the process's exit code, or nothing when
// the arguments name no child mode.
std::optional<int> run_child_mode(int argc, char** argv);

}  // namespace brivelta::windows_test
