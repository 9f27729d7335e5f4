// Files and error texts on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {
namespace {

// strerror_r comes in two flavours; each overload accepts one of them.
[[maybe_unused]] std::string message_from(int result, const char* buffer) {
    return result == 0 ? std::string(buffer) : std::string();
}
[[maybe_unused]] std::string message_from(const char* result, const char*) {
    return result != nullptr ? std::string(result) : std::string();
}

Status os_failure(int code) { return fail(error_text(code)); }

// Closes the descriptor when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the result; close() may be the first to see a write error.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (written == 0) return fail("failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Refuses anything but a regular file of the calling user: in a shared folder another user
// may have put a file, a link or a pipe under the expected name.
// Answers the file's size.
Result<std::size_t> check_own_regular_file(int fd) {
    struct stat facts {};
    if (::fstat(fd, &facts) != 0) return std::unexpected(os_failure(errno).error());
    if (!S_ISREG(facts.st_mode)) return fail("not a regular file");
    if (facts.st_uid != ::geteuid()) return fail("the file belongs to another user");
    return static_cast<std::size_t>(facts.st_size);
}

std::string temporary_name(const std::filesystem::path& file) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string suffix(12, '0');
    for (auto& c : suffix) c = digits[random() % 16];
    return "." + file.filename().string() + "." + suffix + ".tmp";
}

// Makes the rename itself durable. The new content is already in place, so a failure here
// is not reported as a failed write.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string error_text(int code) {
    char buffer[256] = {};
    std::string message = message_from(::strerror_r(code, buffer, sizeof buffer), buffer);
    if (message.empty()) message = "Unknown error " + std::to_string(code);
    return message + " (os error " + std::to_string(code) + ")";
}

Status create_directories(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return os_failure(error.value());
    return {};
}

Status replace_file(const std::filesystem::path& file, std::string_view bytes) {
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");

    // A fresh name that nobody else can have prepared: O_EXCL with O_NOFOLLOW fails on
    // anything already there, also on a planted link, and a new name is drawn.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder / temporary_name(file);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return os_failure(errno);
    }
    if (fd < 0) return os_failure(EEXIST);

    Descriptor descriptor(fd);
    Status status = write_all(descriptor.get(), bytes);
    if (status && ::fsync(descriptor.get()) != 0) status = os_failure(errno);
    if (const int closed = descriptor.close(); status && closed != 0) status = os_failure(errno);
    if (status && ::rename(temporary.c_str(), file.c_str()) != 0) status = os_failure(errno);
    if (!status) {
        ::unlink(temporary.c_str());
        return status;
    }
    sync_folder(folder);
    return {};
}

Result<std::string> read_file(const std::filesystem::path& file, std::size_t max_bytes) {
    Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (descriptor.get() < 0) return std::unexpected(os_failure(errno).error());
    const auto size = check_own_regular_file(descriptor.get());
    if (!size) return std::unexpected(size.error());
    const auto too_large = [&] { return fail("the file is larger than " + std::to_string(max_bytes) + " bytes"); };
    if (*size > max_bytes) return too_large();

    // The size is only what the file held at the open: one that grows meanwhile is read no
    // further than one byte beyond the bound.
    std::string content;
    content.reserve(*size);
    char buffer[64 * 1024];
    while (true) {
        const std::size_t left = max_bytes - content.size();
        const std::size_t wanted = left >= sizeof buffer ? sizeof buffer : left + 1;
        const auto count = ::read(descriptor.get(), buffer, wanted);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_failure(errno).error());
        }
        if (count == 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
        if (content.size() > max_bytes) return too_large();
    }
    return content;
}

Result<NewFile> create_new_file(const std::filesystem::path& file) {
    // 0666 before the umask, as every program that saves the user's files does.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return NewFile::name_taken;
        return std::unexpected(os_failure(errno).error());
    }
    ::close(fd);
    return NewFile::created;
}

}  // namespace brivelta::platform::os
