// The tray's pieces that need no tray host: the icon file in its private folder, and the
// menu that takes only tray items.

#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/gtk/tray_icon.hpp"
#include "platform/gtk/tray_icon_file.hpp"
#include "platform/gtk/tray_menu.hpp"
#include "support/test_folder.hpp"

namespace brivelta::platform::gtk {
namespace {

// Fills width*height*4 RGBA bytes with i*7 truncated to a byte, so neighbouring bytes and channels
// differ; byte 23 (alpha of pixel 5) holds 161.
std::vector<std::uint8_t> pixels(std::uint32_t width, std::uint32_t height) {
    // Widening to size_t before multiplying keeps the byte count from overflowing 32 bits.
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
    return rgba;
}

TEST(TrayIconFile, WritesThePixelsIntoAPrivateFolderAndRemovesBoth) {
    const testing::TestFolder test_folder;
    const auto base = test_folder.path();
    const auto rgba = pixels(32, 32);
    std::filesystem::path folder, file;
    {
        // The written icon is owned only inside this block; once it is destroyed at the closing
        // brace, its file and folder are checked to be gone.
        auto written = TrayIconFile::write(Image{rgba, 32, 32}, base, "tray-icon");
        ASSERT_TRUE(written) << written.error().text;
        folder = (*written)->folder();
        file = (*written)->file();
        // write makes a new folder directly under base and names the file after the given stem
        // with ".png".
        EXPECT_EQ(folder.parent_path(), base);
        EXPECT_EQ(file, folder / "tray-icon.png");
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        // Only the permission bits are compared, and they must be exactly 0700, owner access only.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        GError* error = nullptr;
        GdkPixbuf* read = gdk_pixbuf_new_from_file(file.c_str(), &error);
        ASSERT_NE(read, nullptr) << (error ? error->message : "");
        EXPECT_EQ(gdk_pixbuf_get_width(read), 32);
        EXPECT_EQ(gdk_pixbuf_get_height(read), 32);
        EXPECT_TRUE(gdk_pixbuf_get_has_alpha(read));
        // The pixels survive the round trip unchanged, alpha included.
        const guchar* data = gdk_pixbuf_read_pixels(read);
        // Rows may be padded, so offsets into the read pixels use the row stride instead of
        // width*4.
        const int stride = gdk_pixbuf_get_rowstride(read);
        EXPECT_EQ(data[0 * stride + 5 * 4 + 3], rgba[5 * 4 + 3]);
        // The last pixel's green byte sits at (31*32+31)*4+1 = 4093 in the source buffer.
        EXPECT_EQ(data[31 * stride + 31 * 4 + 1], rgba[(31 * 32 + 31) * 4 + 1]);
        g_object_unref(read);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(TrayIconFile, AnImageThatDoesNotConvertLeavesNothingBehind) {
    const testing::TestFolder test_folder;
    const auto base = test_folder.path() / "icons";
    std::filesystem::create_directories(base);
    const auto rgba = pixels(32, 32);
    // Each image must be refused: a height of 31 against a 32x32 buffer, a zero size, and a
    // 10-byte buffer for 4096 bytes of pixels.
    const Image bad[] = {Image{rgba, 32, 31}, Image{rgba, 0, 0}, Image{std::span(rgba).first(10), 32, 32}};
    for (const Image& image : bad) {
        auto written = TrayIconFile::write(image, base, "tray-icon");
        EXPECT_FALSE(written);
    }
    // An empty base shows that a failed write removes any folder it had already made.
    EXPECT_TRUE(std::filesystem::is_empty(base));
}

// An item not made by create_tray_menu_item, which a tray menu is expected to refuse.
class ForeignItem final : public MenuItem {
public:
    std::string id() const override { return "foreign"; }
};

TEST(TrayMenu, TakesItsOwnItemsOnceEach) {
    auto menu = create_tray_menu();
    ASSERT_TRUE(menu);
    auto open = create_tray_menu_item("open", "Открыть Бривельта", true);
    auto quit = create_tray_menu_item("quit", "Выйти", false);
    ASSERT_TRUE(open && quit);
    EXPECT_EQ((*open)->id(), "open");
    EXPECT_TRUE((*menu)->append(*open));
    EXPECT_TRUE((*menu)->append(*quit));
    // Appending an item a second time fails, so each item enters a menu once.
    EXPECT_FALSE((*menu)->append(*open));
    EXPECT_FALSE((*menu)->append(std::make_shared<ForeignItem>()));

    // The cast assumes create_tray_menu returns a TrayMenu.
    auto& tray_menu = static_cast<TrayMenu&>(**menu);
    ASSERT_EQ(tray_menu.items().size(), 2u);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(tray_menu.items()[0]->widget())), "Открыть Бривельта");
    // An item created with false as its last argument is insensitive.
    EXPECT_FALSE(gtk_widget_get_sensitive(tray_menu.items()[1]->widget()));
    // gtk_container_get_children returns a new list the caller frees; two children after four
    // append calls show the refused items added no widgets.
    GList* children = gtk_container_get_children(GTK_CONTAINER(tray_menu.gtk()));
    EXPECT_EQ(g_list_length(children), 2u);
    g_list_free(children);

    // An item in one menu cannot go into another.
    auto other = create_tray_menu();
    ASSERT_TRUE(other);
    EXPECT_FALSE((*other)->append(*quit));
}

}  // namespace
}  // namespace brivelta::platform::gtk
