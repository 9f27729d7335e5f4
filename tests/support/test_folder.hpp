#pragma once
// Helpers for tests on the real file system: a private temporary folder that also serves as
// $TMPDIR (where the log is written), whole-file reads and writes, the log's messages, and a
// forked child for code that ends the process.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brivelta::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the
// end. While it exists, $TMPDIR names its subfolder "tmp", so the log and any fallback file
// land there; the previous value comes back afterwards.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path tmp() const { return path_ / "tmp"; }
    std::filesystem::path log_file() const { return tmp() / "brivelta-desktop.log"; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_tmpdir_;
};

std::optional<std::string> read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

// The log's entries, without their time-stamp prefix; an entry that spans lines is kept
// whole. Empty when there is no log.
std::vector<std::string> log_messages(const std::filesystem::path& log_file);

struct ChildResult {
    bool exited = false;  // ended by exiting, with exit_code
    int exit_code = -1;
    int signal = 0;  // or ended by this signal
    std::string standard_error;
};

// Runs body in a forked child with its standard error captured; the child exits with the
// body's result unless the body ends the process itself.
ChildResult run_in_child(const std::function<int()>& body);

}  // namespace brivelta::testing
