#pragma once
// The operating system as the program's own code sees it: folders, files, the clock, threads,
// random bytes, the program's own file and error texts. The *_posix.cpp files beside this one
// implement it on Linux, the *_win32.cpp files on Windows.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace brivelta::platform::os {

// The user's temporary folder ($TMPDIR, else /tmp on Linux). Asked anew on every call.
std::filesystem::path temp_dir();

// The user's roaming and local application-data base folders (without the identifier);
// fail when the system cannot name them.
Result<std::filesystem::path> roaming_data_dir();
Result<std::filesystem::path> local_data_dir();
// The per-user cache base folder (the web view's cache lives under it).
Result<std::filesystem::path> cache_dir();

// Whole seconds since 1970-01-01 UTC from the real-time clock; 0 for a clock set before 1970.
std::uint64_t unix_seconds_now();

// Appends bytes to a file that other processes share, in one write at the end of the file.
// The file is created 0600 when missing and is refused unless it is a regular file owned by
// the user (no link is followed). Every failure is ignored.
void append_to_shared_file(const std::filesystem::path& file, std::string_view bytes);

// The system's message for an error code followed by " (os error N)".
std::string error_text(int code);

// Creates the folder and every missing folder above it.
Status create_directories(const std::filesystem::path& folder);

// Replaces the file's content with bytes: written to a temporary file in the same folder,
// flushed and renamed over the old one, so a failed or interrupted write keeps the old file.
Status replace_file(const std::filesystem::path& file, std::string_view bytes);

// The whole content of an existing regular file of at most max_bytes. No link is followed and
// a file of another user is refused, so the call is safe on a file in the shared temporary
// folder. A larger file fails without being read.
Result<std::string> read_file(const std::filesystem::path& file, std::size_t max_bytes);

// Creates an empty file under a name that nothing has yet (no link is followed, nothing is
// replaced); name_taken when something of that name exists.
enum class NewFile { created, name_taken };
Result<NewFile> create_new_file(const std::filesystem::path& file);

// Fills bytes from the system's cryptographically secure random source.
Status fill_random(std::span<std::uint8_t> bytes);

// The absolute path of the running program's executable file.
Result<std::filesystem::path> executable_path();

class Thread {
public:
    virtual ~Thread() = default;
    virtual void join() = 0;
};

// Starts body on a new thread with stack_bytes of reserved stack.
Result<std::unique_ptr<Thread>> spawn_thread(std::size_t stack_bytes, std::string name, std::function<void()> body);

}  // namespace brivelta::platform::os
