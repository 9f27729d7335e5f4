// The built Windows executable's resources, read back with the system's own resource functions.
// (What the executable does when it runs is tested on a Wine desktop, in desktop/.)
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <regex>

#include "context/app_config.hpp"
#include "platform/os/utf16_win32.hpp"
#include "windows_support.hpp"

using namespace brivelta::windows_test;
namespace win32 = brivelta::platform::win32;

namespace {

// The resource types by number: the plain names would be the narrow-character forms.
const LPCWSTR kIcon = MAKEINTRESOURCEW(3);
// Group icons and manifests are named by number as well, for the same reason as kIcon.
const LPCWSTR kGroupIcon = MAKEINTRESOURCEW(14);
const LPCWSTR kManifest = MAKEINTRESOURCEW(24);

// The path of the built executable on this machine, worked out on the first call and kept.
const std::filesystem::path& program() {
    static const auto path = build_machine_path(BRIVELTA_DESKTOP_EXE);
    return path;
}

class Resources : public testing::Test {
protected:
    // The executable is loaded once for the whole suite, as data and as an image resource, so none
    // of its code runs. A failed load leaves null, and SetUp then fails each test.
    static void SetUpTestSuite() {
        module_ =
            ::LoadLibraryExW(program().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    static void TearDownTestSuite() {
        if (module_ != nullptr) ::FreeLibrary(module_);
    }
    void SetUp() override { ASSERT_NE(module_, nullptr) << "cannot load " << program(); }

    // The resource's bytes, or empty when there is none of that type, id and language.
    static std::string resource(LPCWSTR type, WORD id, WORD language) {
        // The language must match exactly; the same id in another language is not found.
        const HRSRC found = ::FindResourceExW(module_, type, MAKEINTRESOURCEW(id), language);
        if (found == nullptr) return {};
        const HGLOBAL loaded = ::LoadResource(module_, found);
        const auto* bytes = static_cast<const char*>(::LockResource(loaded));
        // The length comes from SizeofResource, because the bytes may hold nulls.
        return bytes != nullptr ? std::string(bytes, ::SizeofResource(module_, found)) : std::string();
    }

    // One handle is shared by every test in the suite and freed in TearDownTestSuite.
    static inline HMODULE module_ = nullptr;
};

// Reads a named string from the block for language 0000 and code page 04b0. Trailing nulls are
// stripped because the reported length can count the terminator, and the text is returned as
// UTF-8. "<missing>" and "<invalid>" make a failed read show up in the comparison.
std::string version_string(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
    if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return "<missing>";
    std::wstring_view text(static_cast<const wchar_t*>(value), length);
    while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
    return win32::utf16_to_utf8(text).value_or("<invalid>");
}

TEST_F(Resources, VersionBlockNamesTheProduct) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(program().c_str(), 0, size, block.data()));

    // The product and version constants are pinned here too, so the resource strings are compared
    // against known values.
    const std::string product(brivelta::context::kProductName);
    const std::string version(brivelta::context::kVersionText);
    EXPECT_EQ(product, "Бривельта");
    EXPECT_EQ(version, "0.1.0");
    EXPECT_EQ(version_string(block, L"CompanyName"), "brivelta");
    EXPECT_EQ(version_string(block, L"FileDescription"), product);
    EXPECT_EQ(version_string(block, L"ProductName"), product);
    EXPECT_EQ(version_string(block, L"FileVersion"), version);
    EXPECT_EQ(version_string(block, L"ProductVersion"), version);

    void* value = nullptr;
    UINT length = 0;
    // The only translation must be language 0 with code page 1200, which is 0x04b0, the same pair
    // spelled "000004b0" in the string path.
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    WORD translation[2];
    std::memcpy(translation, value, sizeof translation);
    EXPECT_EQ(translation[0], 0);
    EXPECT_EQ(translation[1], 1200);

    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    // VS_FIXEDFILEINFO's fixed signature shows the root block was read correctly.
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // The most significant field holds major << 16 | minor, so 0.1 gives 0x00000001; the least
    // significant holds build and revision, both 0.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00000001u);  // 0.1
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00000000u);  // .0.0
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00000001u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed.dwFileFlags, 0u);
    EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
}

#pragma pack(push, 2)
// Packing to 2 makes the entry 14 bytes (4 + 2 + 2 + 4 + 2), with no padding at its end, and the
// header 6 bytes, as they lie in a group icon resource.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits_per_pixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Reads 4 bytes from the given offset, most significant first, as PNG stores its numbers; the
// caller must make sure they exist.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The group with id 32512 in US English must list six images.
TEST_F(Resources, IconGroupHoldsSixPngImagesInItsOrder) {
    const WORD us_english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    ASSERT_EQ(us_english, 1033);
    const std::string group = resource(kGroupIcon, 32512, us_english);
    ASSERT_GE(group.size(), sizeof(IconGroupHeader));
    IconGroupHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.type, 1);  // icons, not cursors
    ASSERT_EQ(header.count, 6);
    // The size must be exactly the header plus the entries: 6 + 6 × 14 = 90 bytes.
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(IconGroupEntry));

    // The entries must come in this order of sizes.
    const unsigned expected_sizes[] = {32, 16, 24, 48, 64, 256};
    for (int i = 0; i < header.count; ++i) {
        IconGroupEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        const unsigned side = expected_sizes[i];
        SCOPED_TRACE(side);
        // The width and height fields are single bytes, so a side of 256 is stored as 0.
        EXPECT_EQ(entry.width, side == 256 ? 0 : side);
        EXPECT_EQ(entry.height, side == 256 ? 0 : side);
        EXPECT_EQ(entry.bits_per_pixel, 32);

        const std::string image = resource(kIcon, entry.id, us_english);
        ASSERT_EQ(image.size(), entry.bytes);
        // The checks below read up to byte 25: the 8-byte signature, then the IHDR chunk with its
        // length, type, width at 16, height at 20, bit depth at 24 and colour type at 25.
        ASSERT_GT(image.size(), 33u);
        EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(image.substr(12, 4), "IHDR");
        EXPECT_EQ(big_endian(image, 16), side);
        EXPECT_EQ(big_endian(image, 20), side);
        EXPECT_EQ(image[24], 8);  // 8 bits a channel
        EXPECT_EQ(image[25], 6);  // red, green, blue and alpha
    }
}

TEST_F(Resources, ManifestAsksForCommonControlsSixAndNothingElse) {
    // The manifest is resource 1 in the neutral language.
    const std::string manifest = resource(kManifest, 1, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_FALSE(manifest.empty());
    // Requires the Common Controls 6.0 dependency with its attributes in exactly this order,
    // allowing any whitespace between them.
    const std::regex dependency(R"(<dependency>\s*<dependentAssembly>\s*<assemblyIdentity\s+type="win32"\s+)"
                                R"(name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"\s+)"
                                R"(processorArchitecture="\*"\s+publicKeyToken="6595b64144ccf1df"\s+language="\*"\s*/>)"
                                R"(\s*</dependentAssembly>\s*</dependency>)");
    EXPECT_TRUE(std::regex_search(manifest, dependency)) << manifest;
    // There must be exactly one dependency element, so the manifest asks for nothing beyond Common
    // Controls.
    const std::regex opening("<dependency>");
    EXPECT_EQ(std::distance(std::sregex_iterator(manifest.begin(), manifest.end(), opening), std::sregex_iterator()),
              1);
    // None of these settings may appear at all, so the manifest sets no execution level, no DPI
    // awareness and no trust information.
    for (const char* absent : {"requestedExecutionLevel", "dpiAware", "dpiAwareness", "trustInfo"}) {
        EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
    }
}

}  // namespace
