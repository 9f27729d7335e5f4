/*
 * Hooks the web context's download-started signal and lets the download policy judge each
 * download. The policy sees the view's committed document address, the requested address, and
 * whether that address is the view's top-level response. Accepted downloads get a Saving record
 * shared by three handlers: decide-destination reserves a fresh file in the download folder and
 * points the engine at it, while failed and finished log the outcome once. Refused downloads are
 * cancelled and logged with origins only.
 */
#include "platform/gtk/download_watch.hpp"

#include <glib.h>

#include <filesystem>
#include <string>

#include "context/development_build.hpp"
#include "context/download_policy.hpp"
#include "context/origin.hpp"
#include "platform/download_file.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/gtk/web_policy.hpp"
#include "platform/os/os.hpp"
#include "log/log.hpp"

namespace brivelta::platform::gtk {
namespace {

// One accepted download, owned by the download object's signal data.
struct Saving {
    // Stays empty until a destination is reserved; on_failed relies on that to report a failure
    // before any file was chosen.
    std::filesystem::path file;
    // Set by whichever handler first logs a failure, so a failure is logged once and finished does
    // not report the download as saved.
    bool failed = false;
};

// Only the origin goes into the log: the rest of an address may hold a token or a client's
// data. A blob: address shows the origin it names; any other address without one its scheme.
std::string origin_text(const char* address) {
    std::string_view text = address ? address : "";
    if (text.empty()) return "(нет адреса)";
    std::string prefix;
    if (text.starts_with("blob:")) {
        prefix = "blob:";
        text.remove_prefix(prefix.size());
    }
    if (const auto origin = context::local_origin_of(text)) return prefix + origin->serialize();
    // Without an origin only the text up to the first colon is kept, plus a colon, so nothing
    // after the scheme reaches the log.
    return prefix + std::string(text.substr(0, text.find(':'))) + ":";
}

// The user's download folder (XDG), else "Downloads" in the home folder, as most desktops
// name it.
std::filesystem::path download_folder() {
    // GLib returns null when no download folder is configured, and then the home-folder fallback
    // is used.
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* saving = static_cast<Saving*>(data);
    guarded([&] {
        const auto folder = download_folder();
        (void)os::create_directories(folder);  // a folder still missing fails the reservation
        // A null suggested name is passed as empty text, and the reservation decides what name
        // that gets.
        auto reserved = reserve_download_file(folder, suggested ? suggested : "");
        if (!reserved) {
            // failed is set before cancelling, so the failed signal that may follow does not log
            // the same download a second time.
            saving->failed = true;
            log::append_log_line("загрузка отменена: нет места для файла в " + folder.string() + ": " +
                                 reserved.error().text);
            webkit_download_cancel(download);
            return;
        }
        saving->file = *reserved;
        // The engine writes into the empty file reserved for it, which nobody else has.
        GError* error = nullptr;
        // The engine takes its destination as a file URI, not as a path.
        gchar* uri = g_filename_to_uri(saving->file.c_str(), nullptr, &error);
        if (!uri) {
            saving->failed = true;
            log::append_log_line("загрузка отменена: " + saving->file.string() + ": " + error->message);
            g_error_free(error);
            webkit_download_cancel(download);
            return;
        }
        // Overwrite must be allowed, because the reserved file already exists, empty.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, uri);
        g_free(uri);
    });
    // TRUE tells WebKit the destination was handled here, including when the download was
    // cancelled above.
    return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
    auto* saving = static_cast<Saving*>(data);
    guarded([&] {
        if (saving->failed) return;  // already logged
        saving->failed = true;
        const std::string file = saving->file.empty() ? std::string("(файл ещё не выбран)") : saving->file.string();
        log::append_log_line("загрузка не удалась: " + file + ": " + (error ? error->message : "ошибка"));
    });
}

void on_finished(WebKitDownload*, gpointer data) {
    auto* saving = static_cast<Saving*>(data);
    guarded([&] {
        if (!saving->failed) log::append_log_line("загрузка сохранена: " + saving->file.string());
    });
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    guarded([&] {
        WebKitURIRequest* request = webkit_download_get_request(download);
        const char* address = request ? webkit_uri_request_get_uri(request) : nullptr;
        WebKitWebView* view = webkit_download_get_web_view(download);
        // The view's trust record supplies its committed address and top-level response; without a
        // view both count as unknown.
        const ViewTrust* trust = view ? view_trust(view) : nullptr;
        const std::string document = trust ? trust->committed_address : std::string();
        // The third fact is true only when the requested address equals the view's recorded
        // top-level response.
        const context::DownloadFacts facts{document, address ? address : "",
                                           trust && address && trust->top_level_response == address};
        // The admin site addresses are computed once, on the first download, and depend only on
        // whether this is a development build.
        static const auto admin = context::admin_site_addresses(context::is_development_build());
        switch (context::judge_download(facts, admin)) {
            case context::DownloadVerdict::accept: {
                auto* saving = new Saving();
                // The decide-destination connection owns saving: its destroy notify deletes it
                // when that handler is disconnected, at the latest when the download object is
                // finalized. The failed and finished handlers only borrow it.
                g_signal_connect_data(
                    download, "decide-destination", G_CALLBACK(on_decide_destination), saving,
                    [](gpointer data, GClosure*) { delete static_cast<Saving*>(data); }, GConnectFlags{});
                g_signal_connect(download, "failed", G_CALLBACK(on_failed), saving);
                g_signal_connect(download, "finished", G_CALLBACK(on_finished), saving);
                return;
            }
            case context::DownloadVerdict::not_admin_site:
                log::append_log_line("загрузка отменена: страница " + origin_text(document.c_str()) +
                                     " не сайт администрирования (файл с " + origin_text(address) + ")");
                break;
            case context::DownloadVerdict::foreign_source:
                log::append_log_line("загрузка отменена: файл с " + origin_text(address) + " не от страницы " +
                                     origin_text(document.c_str()));
                break;
        }
        // Both refusals fall through to this cancel; the accept case returned above.
        webkit_download_cancel(download);
    });
}

}  // namespace

void watch_downloads(WebKitWebContext* web_context) {
    g_signal_connect(web_context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace brivelta::platform::gtk
