// Files and error texts on Windows.

#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/os/error_text_win32.hpp"
#include "platform/os/os.hpp"
#include "platform/os/utf16_win32.hpp"

namespace brivelta::platform::os {
namespace {

// Every open of a snapshot lets other programs read, replace or delete the file meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Builds a failed result from the calling thread's last system error code and its message text. It
// must run directly after the failing call, before anything else can overwrite that code.
std::unexpected<Error> last_error() { return fail(error_text(static_cast<int>(::GetLastError()))); }

// Owns one Win32 handle and closes it on destruction. Both INVALID_HANDLE_VALUE and null count as
// no handle, since different calls use one or the other for failure. Copying is deleted so the
// handle is closed only once.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now and reports the result.
    bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

// Loops because one WriteFile call takes a DWORD count and may write less than asked. Each call is
// capped at 1 GiB (1u << 30); for example, 3 GiB takes at least three calls. A reported success
// with zero bytes written would loop forever, so it fails instead.
Status write_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return last_error();
        if (written == 0) return fail("failed to write whole buffer");
        bytes.remove_prefix(written);
    }
    return {};
}

// Gives a name such as ".report.txt.<12 hex digits>.tmp", which has 48 random bits per draw. The
// generator is per thread, so concurrent callers share no state. A clash is handled by the
// CREATE_NEW retries in replace_file, not prevented here.
std::wstring temporary_name(const std::filesystem::path& file) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr wchar_t digits[] = L"0123456789abcdef";
    std::wstring suffix(12, L'0');
    for (auto& c : suffix) c = digits[random() % 16];
    return L"." + file.filename().wstring() + L"." + suffix + L".tmp";
}

// True only for an existing directory. A missing path or a failed attribute query both give false.
bool is_folder(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which is freed with LocalFree
// after conversion. IGNORE_INSERTS leaves placeholders such as %1 unread, and language 0 lets the
// system choose.
std::string error_text(int code) {
    wchar_t* message = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    // GetLastError here is FormatMessageW's own failure, reported next to the original code.
    if (length == 0) return win32::error_text_from(code, std::nullopt, ::GetLastError());
    std::string text = win32::error_text_from(code, std::wstring_view(message, length), 0);
    ::LocalFree(message);
    return text;
}

Status create_directories(const std::filesystem::path& folder) {
    if (folder.empty() || is_folder(folder)) return {};
    // The missing folders, deepest first; the walk up stops at the first one that exists.
    std::vector<std::filesystem::path> missing;
    // Example: for C:\a\b\c where only C:\a exists, missing becomes [C:\a\b\c, C:\a\b], and the
    // loop below creates them in reverse.
    for (auto current = folder; !current.empty() && !is_folder(current); current = current.parent_path()) {
        missing.push_back(current);
        if (current == current.parent_path()) break;  // a root that does not exist
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::CreateDirectoryW(it->c_str(), nullptr)) continue;
        const DWORD error = ::GetLastError();
        // Another program may create the same folder at the same moment.
        if (error == ERROR_ALREADY_EXISTS && is_folder(*it)) continue;
        // Any other error ends the walk; folders created before it remain.
        return fail(error_text(static_cast<int>(error)));
    }
    return {};
}

Status replace_file(const std::filesystem::path& file, std::string_view bytes) {
    // The temporary file must sit beside the target. MoveFileExW without MOVEFILE_COPY_ALLOWED
    // cannot move it to another volume.
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(L".");

    // CREATE_NEW fails on anything already there, so a fresh name is drawn instead of writing
    // into a file that someone else prepared.
    std::filesystem::path temporary;
    HANDLE raw = INVALID_HANDLE_VALUE;
    // At most 16 names are drawn. Only ERROR_FILE_EXISTS leads to another draw; any other error
    // returns at once.
    for (int attempt = 0; attempt < 16 && raw == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder / temporary_name(file);
        raw = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
        if (raw == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return last_error();
    }
    if (raw == INVALID_HANDLE_VALUE) return last_error();

    Handle handle(raw);
    // Each later step runs only while status is still a success, so the first failure is the one
    // returned.
    Status status = write_all(handle.get(), bytes);
    // The content reaches the disk before the rename makes it visible under the real name.
    if (status && !::FlushFileBuffers(handle.get())) status = last_error();
    // The handle is closed even after a failed write. A failed close also fails the whole replace.
    if (const bool closed = handle.close(); status && !closed) status = last_error();
    // REPLACE_EXISTING lets the temporary file take over an existing name. WRITE_THROUGH returns
    // only once the move has been flushed to disk.
    if (status && !::MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        status = last_error();
    }
    // On any failure the temporary file is removed and the delete's own result is ignored. The
    // target changes only if the rename succeeded.
    if (!status) ::DeleteFileW(temporary.c_str());
    return status;
}

Result<std::string> read_file(const std::filesystem::path& file, std::size_t max_bytes) {
    Handle handle(
        ::CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return last_error();
    // A device or a pipe under the file's name is not the file.
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) return fail("not a regular file");
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle.get(), &size)) return last_error();
    const auto too_large = [&] { return fail("the file is larger than " + std::to_string(max_bytes) + " bytes"); };
    // A file already over the bound is refused before any byte is read.
    if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) return too_large();

    // A file that grows meanwhile is read no further than one byte beyond the bound.
    std::string content;
    content.reserve(static_cast<std::size_t>(size.QuadPart));
    std::vector<char> buffer(64 * 1024);
    while (true) {
        // This cannot underflow, because the loop returns as soon as content exceeds max_bytes.
        const std::size_t left = max_bytes - content.size();
        // Example: max_bytes 100 and an empty content give left 100 and wanted 101. Getting a
        // 101st byte proves the file grew past the bound.
        const std::size_t wanted = left >= buffer.size() ? buffer.size() : left + 1;
        DWORD count = 0;
        if (!::ReadFile(handle.get(), buffer.data(), static_cast<DWORD>(wanted), &count, nullptr)) {
            return last_error();
        }
        // A successful read of zero bytes is the end of the file.
        if (count == 0) break;
        content.append(buffer.data(), count);
        if (content.size() > max_bytes) return too_large();
    }
    return content;
}

// CREATE_NEW makes the existence check and the creation one step, so only one of two concurrent
// callers gets created. The handle is closed at once; only the name is claimed.
Result<NewFile> create_new_file(const std::filesystem::path& file) {
    const HANDLE handle =
        ::CreateFileW(file.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NewFile::name_taken;
        return fail(error_text(static_cast<int>(error)));
    }
    ::CloseHandle(handle);
    return NewFile::created;
}

}  // namespace brivelta::platform::os

namespace brivelta::platform::win32 {

// A missing message means FormatMessageW failed, so format_error is reported instead. Otherwise
// trailing spaces and line breaks are trimmed: code 2 with "X.\r\n" gives "X. (os error 2)".
std::string error_text_from(int code, std::optional<std::wstring_view> message, unsigned long format_error) {
    const std::string number = std::to_string(code);
    if (!message) {
        return "OS Error " + number + " (FormatMessageW() returned error " + std::to_string(format_error) + ")";
    }
    auto text = *message;
    while (!text.empty() &&
           (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r' || text.back() == L'\n')) {
        text.remove_suffix(1);
    }
    const auto utf8 = utf16_to_utf8(text);
    // A message that fails to convert is reported by its number only.
    if (!utf8) return "OS Error " + number + " (FormatMessageW() returned invalid UTF-16)";
    return *utf8 + " (os error " + number + ")";
}

}  // namespace brivelta::platform::win32
