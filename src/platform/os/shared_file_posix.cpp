// Appending to a file in a shared folder that other threads and processes append to as well.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {

void append_to_shared_file(const std::filesystem::path& file, std::string_view bytes) {
    // In a folder that others can write to, the name may already be taken by someone else's
    // file, a link or a pipe: no link is followed, a pipe without a reader does not block the
    // open, and only a regular file of our own is written. A file with a second name is
    // refused too: the other name may be a hard link to one of the user's files elsewhere,
    // made by whoever could write to the folder.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1) {
        // One write on an O_APPEND descriptor lands whole at the end of the file, so entries of
        // writers that append at the same moment never interleave.
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    ::close(fd);
}

}  // namespace brivelta::platform::os
