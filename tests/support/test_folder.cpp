/*
 * Implements the test helpers: a private temporary folder that points TMPDIR at its "tmp"
 * subfolder for its lifetime, whole-file byte reads and writes, a reader that splits the log into
 * messages, and a forked runner that captures a child's standard error. The constructor sets
 * TMPDIR, so it must run before the code under test reads it. The destructor restores or unsets
 * TMPDIR and then deletes the tree. log_messages builds on read_bytes, so a missing log gives an
 * empty list rather than an error.
 */
#include "support/test_folder.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace brivelta::testing {

TestFolder::TestFolder() {
    // mkdtemp replaces the trailing six X's in place, which is why the pattern is kept in a
    // mutable string and passed through data().
    std::string pattern = (std::filesystem::temp_directory_path() / "brivelta-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::create_directory(tmp());
    // Only a value that was set is remembered; an unset variable leaves previous_tmpdir_ empty so
    // the destructor unsets it rather than setting it to an empty string.
    if (const char* current = std::getenv("TMPDIR")) previous_tmpdir_ = current;
    ::setenv("TMPDIR", tmp().c_str(), 1);
}

TestFolder::~TestFolder() {
    if (previous_tmpdir_) {
        ::setenv("TMPDIR", previous_tmpdir_->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    // The error_code overloads are used throughout so that a failure here never throws out of the
    // destructor.
    std::error_code ignored;
    // A test may have taken the write permission away; give it back so the folder can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // is_directory follows links, so symlinks are skipped to avoid changing permissions on a
        // target outside the folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            // Adding owner read, write and execute lets remove_all list and delete each
            // directory's entries.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file gives nullopt, while an empty file gives an empty string.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    // trunc drops an older, longer content, so no stale tail is left after the new bytes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Checked after writing, so both a failed open and a failed write throw.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> log_messages(const std::filesystem::path& log_file) {
    std::vector<std::string> messages;
    const auto content = read_bytes(log_file);
    if (!content) return messages;
    // Matches "[unix " followed by digits, "]" and two spaces, only at the start of a line.
    static const std::regex prefix(R"(^\[unix \d+\]  )");
    std::istringstream lines(*content);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, prefix)) {
            // For "[unix 17]  started", the suffix after the match is "started".
            messages.push_back(match.suffix());
        } else if (!messages.empty()) {
            messages.back() += "\n" + line;  // a later line of a multi-line entry
        } else {
            // A first line without the prefix becomes a message of its own rather than being lost.
            messages.push_back(line);
        }
    }
    return messages;
}

ChildResult run_in_child(const std::function<int()>& body) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    // The child sends standard error into the pipe and closes both original ends, so the parent
    // sees end-of-file once the child is gone.
    if (child == 0) {
        ::dup2(pipe_ends[1], STDERR_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        int code = 125;
        try {
            code = body();
        } catch (...) {
            // An exception from body becomes exit code 126 instead of unwinding through the forked
            // copy of the test runner.
            code = 126;
        }
        // _exit skips stdio flushing and exit handlers, so buffers are flushed by hand first.
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(pipe_ends[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t count = 0;
    // Reads until end-of-file (0) or an error (-1).
    while ((count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        result.standard_error.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe_ends[0]);
    // Waiting only after draining the pipe keeps a child that writes more than the pipe holds from
    // blocking forever.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Either exited is true with exit_code, or exited stays false and signal names the terminating
    // signal.
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace brivelta::testing
