// The snapshot commands on Windows: the file under the roaming folder and the identifier, the
// atomic replace, and the error texts that reach the page and the log.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>

#include "platform/os/os.hpp"
#include "platform/panic.hpp"
#include "snapshot/snapshot_commands.hpp"
#include "windows_support.hpp"

namespace os = brivelta::platform::os;
namespace platform = brivelta::platform;
using namespace brivelta::windows_test;

namespace {

// The application as the snapshot commands reach it: only its data folder is asked for.
class DataFolderApp final : public platform::AppHandle {
public:
    explicit DataFolderApp(brivelta::Result<std::filesystem::path> folder) : folder_(std::move(folder)) {}
    const brivelta::context::AppContext& context() const override {
        platform::panic("the snapshot commands do not read the context");
    }
    std::shared_ptr<platform::Webview> webview(std::string_view) override { return nullptr; }
    std::optional<platform::Image> default_window_icon() const override { return std::nullopt; }
    brivelta::Result<std::filesystem::path> app_data_dir() const override { return folder_; }
    brivelta::Result<std::shared_ptr<platform::MenuItem>> create_menu_item(std::string, std::string, bool) override {
        return brivelta::fail("no menus here");
    }
    brivelta::Result<std::shared_ptr<platform::Menu>> create_menu() override { return brivelta::fail("no menus here"); }
    brivelta::Status build_tray(platform::TraySpec) override { return brivelta::fail("no tray here"); }
    brivelta::Status request_exit(int) override { return brivelta::fail("no event loop here"); }
    void cleanup_and_exit(int) override {}

private:
    brivelta::Result<std::filesystem::path> folder_;
};

struct Answer {
    bool resolved = false;
    platform::Json value;
};

Answer call(platform::AppHandle& app, std::string name, platform::Json arguments = platform::Json::object()) {
    Answer answer;
    bool answered = false;
    platform::Invocation invocation;
    invocation.name = std::move(name);
    invocation.arguments = std::move(arguments);
    invocation.app = &app;
    invocation.responder = platform::Responder([&](bool resolved, platform::Json value) {
        answered = true;
        answer = {resolved, std::move(value)};
    });
    EXPECT_TRUE(brivelta::snapshot::dispatch_command(invocation));
    EXPECT_TRUE(answered);
    return answer;
}

Answer save(platform::AppHandle& app, const std::string& text) { return call(app, "save_snapshot", {{"json", text}}); }

std::vector<std::wstring> names_in(const std::filesystem::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

class SnapshotFile : public testing::Test {
protected:
    void SetUp() override { ::DeleteFileW(log_.c_str()); }
    std::string log() const { return file_bytes(log_).value_or(""); }

    ScratchFolder scratch_;
    const std::filesystem::path log_ = system_temp_folder() / "brivelta-desktop.log";
};

TEST_F(SnapshotFile, SavedUnderTheRoamingFolderAndIdentifierAndReplacedWhole) {
    const auto roaming = os::roaming_data_dir();
    ASSERT_TRUE(roaming);
    const auto folder = *roaming / "ru.brivelta.desktop";
    std::filesystem::remove_all(folder);
    DataFolderApp app(folder);

    EXPECT_TRUE(call(app, "load_snapshot").value.is_null());  // nothing saved yet

    const std::string first = "{\"date\":\"2024-05-01\",\"note\":\"Запись — клиент\"}";
    const Answer saved = save(app, first);
    EXPECT_TRUE(saved.resolved);
    EXPECT_TRUE(saved.value.is_null());
    const auto file = folder / "offline-snapshot.json";
    EXPECT_EQ(file_bytes(file), first);  // the folder was made; the bytes exactly as given

    EXPECT_TRUE(save(app, "{}").resolved);
    EXPECT_EQ(file_bytes(file), "{}");
    const Answer loaded = call(app, "load_snapshot");
    EXPECT_TRUE(loaded.resolved);
    EXPECT_EQ(loaded.value, "{}");
    // The replacement went through a file of its own that is gone now.
    EXPECT_EQ(names_in(folder), std::vector<std::wstring>{L"offline-snapshot.json"});
    EXPECT_EQ(log(), "");
    std::filesystem::remove_all(folder);
}

TEST_F(SnapshotFile, WithoutARoamingFolderTheFileLiesInTheTemporaryFolder) {
    DataFolderApp app(brivelta::fail("no known folder"));
    const auto file = system_temp_folder() / "offline-snapshot.json";
    ::DeleteFileW(file.c_str());
    EXPECT_TRUE(save(app, "beside the log").resolved);
    EXPECT_EQ(file_bytes(file), "beside the log");
    EXPECT_EQ(call(app, "load_snapshot").value, "beside the log");
    ::DeleteFileW(file.c_str());
}

TEST_F(SnapshotFile, AnOpenReaderNeverCostsTheSnapshot) {
    DataFolderApp app(scratch_.path());
    const auto file = scratch_.path() / "offline-snapshot.json";
    ASSERT_TRUE(save(app, "old").resolved);
    // Another program reading with full sharing, as the program itself opens the file.
    const HANDLE reader =
        ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const Answer saved = save(app, "new");
    ::CloseHandle(reader);
    // Windows lets the rename replace a file that is open with delete sharing; Wine refuses
    // it. Either way the file holds one whole snapshot and the page learns which.
    if (saved.resolved) {
        EXPECT_EQ(file_bytes(file), "new");
    } else {
        EXPECT_TRUE(saved.value.get<std::string>().ends_with(")")) << saved.value;
        EXPECT_EQ(file_bytes(file), "old");
    }
    if (running_under_wine()) {
        EXPECT_EQ(saved.value, "Access denied. (os error 5)");
    }
    EXPECT_EQ(names_in(scratch_.path()), std::vector<std::wstring>{L"offline-snapshot.json"});
}

// A save that the system refuses: the page gets the error text, the log gets it behind the
// fixed words, and the previous snapshot (if any) and the folder are as they were.
TEST_F(SnapshotFile, RefusedSavesReportTheSystemsErrorText) {
    struct Case {
        const char* what;
        const wchar_t* folder;  // under the scratch folder
        // Prepares the failure; answers a handle to close afterwards, or none.
        HANDLE (*prepare)(const std::filesystem::path& file);
        const char* wine_text;            // the exact text under Wine; on Windows its form is checked
        std::optional<std::string> kept;  // the file's bytes before and after
    };
    const Case cases[] = {
        {"a folder in place of the file", L"app",
         [](const std::filesystem::path& file) {
             ::CreateDirectoryW(file.c_str(), nullptr);
             return INVALID_HANDLE_VALUE;
         },
         "Access denied. (os error 5)", std::nullopt},
        {"the snapshot held by another program without sharing", L"app",
         [](const std::filesystem::path& file) {
             write_bytes(file, "kept");
             return ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
         },
         "Access denied. (os error 5)", "kept"},
        {"a missing folder that cannot be made", L"blocked\\app",
         [](const std::filesystem::path& file) {
             write_bytes(file.parent_path().parent_path(), "");  // a file where the folder goes
             return INVALID_HANDLE_VALUE;
         },
         "Path not found. (os error 3)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const auto folder = scratch.path() / c.folder;
        ::CreateDirectoryW(folder.c_str(), nullptr);
        const auto file = folder / "offline-snapshot.json";
        const HANDLE holder = c.prepare(file);
        ::DeleteFileW(log_.c_str());

        DataFolderApp app(folder);
        const Answer answer = save(app, "new text");
        if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
        ASSERT_FALSE(answer.resolved);
        ASSERT_TRUE(answer.value.is_string());
        const std::string text = answer.value.get<std::string>();
        EXPECT_TRUE(std::regex_match(text, std::regex(R"(\S.*\S \(os error [0-9]+\))"))) << text;
        if (running_under_wine()) {
            EXPECT_EQ(text, c.wine_text);
        }

        EXPECT_TRUE(std::regex_match(log(), std::regex("\\[unix [0-9]+\\]  ([^\n]*)\n"))) << log();
        EXPECT_TRUE(log().ends_with("]  снимок не записан: " + text + "\n")) << log();
        EXPECT_EQ(file_bytes(file), c.kept);
        // Nothing of the failed attempt is left in the folder.
        if (is_directory(folder)) {
            for (const auto& name : names_in(folder)) EXPECT_EQ(name, L"offline-snapshot.json");
        }
    }
}

TEST_F(SnapshotFile, LoadAnswersNullForWhatIsNotAReadableUtf8File) {
    DataFolderApp app(scratch_.path());
    const auto file = scratch_.path() / "offline-snapshot.json";
    ASSERT_TRUE(::CreateDirectoryW(file.c_str(), nullptr));
    EXPECT_TRUE(call(app, "load_snapshot").value.is_null());
    ASSERT_TRUE(::RemoveDirectoryW(file.c_str()));

    write_bytes(file, "\xEF\xBB\xBF{\"a\":1}");  // a byte-order mark stays
    EXPECT_EQ(call(app, "load_snapshot").value, "\xEF\xBB\xBF{\"a\":1}");
    write_bytes(file, "\xFF\xFE");
    EXPECT_TRUE(call(app, "load_snapshot").value.is_null());
    EXPECT_EQ(log(), "");
}

}  // namespace
