// Packs the files of the front-end folder into a C++ source: each file is compressed into one
// Brotli stream and the source defines the asset table over those constants.
//
//   brivelta-asset-pack --output FILE.cpp --root DIR [--lead KEY]... FILE...
//
// Each FILE's key is its path below DIR with a leading "/" and "/" separators. The --lead
// keys come first, in the order given, and must be among the files; the rest follow in byte
// order of their keys, so the same folder always gives the same source.

#include <brotli/encode.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Options {
    fs::path output;
    fs::path root;
    std::vector<std::string> lead_keys;
    std::vector<fs::path> files;
};

struct Asset {
    std::string key;
    std::vector<std::uint8_t> compressed;
};

[[noreturn]] void stop(const std::string& message) {
    std::fprintf(stderr, "brivelta-asset-pack: %s\n", message.c_str());
    std::exit(1);
}

Options parse_arguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool takes_value = argument == "--output" || argument == "--root" || argument == "--lead";
        if (takes_value && i + 1 >= argc) stop(std::string(argument) + " needs a value");
        if (argument == "--output") {
            options.output = argv[++i];
        } else if (argument == "--root") {
            options.root = argv[++i];
        } else if (argument == "--lead") {
            options.lead_keys.emplace_back(argv[++i]);
        } else if (argument.starts_with("--")) {
            stop("unknown option " + std::string(argument));
        } else {
            options.files.emplace_back(argument);
        }
    }
    if (options.output.empty() || options.root.empty()) {
        stop("usage: brivelta-asset-pack --output FILE.cpp --root DIR [--lead KEY]... FILE...");
    }
    return options;
}

std::string key_of(const fs::path& root, const fs::path& file) {
    std::error_code error;
    const fs::path relative = fs::relative(fs::absolute(file), fs::absolute(root), error);
    if (error || relative.empty() || *relative.begin() == "..") {
        stop(file.string() + " is not inside " + root.string());
    }
    return "/" + relative.generic_string();
}

std::vector<std::uint8_t> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) stop("cannot read " + file.string());
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) stop("cannot read " + file.string());
    return bytes;
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes, const std::string& key) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
    std::size_t size = out.size();
    if (out.empty() || !BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                              bytes.size(), bytes.data(), &size, out.data())) {
        stop("cannot compress " + key);
    }
    out.resize(size);
    return out;
}

// Lead keys first in their given order, then the others in byte order.
std::vector<Asset> ordered(std::vector<Asset> assets, const std::vector<std::string>& lead_keys) {
    std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });
    for (std::size_t i = 1; i < assets.size(); ++i) {
        if (assets[i].key == assets[i - 1].key) stop("two files give the key " + assets[i].key);
    }
    std::vector<Asset> result;
    for (const std::string& lead : lead_keys) {
        const auto found = std::find_if(assets.begin(), assets.end(), [&](const Asset& a) { return a.key == lead; });
        if (found == assets.end()) stop("the folder has no file for the key " + lead);
        result.push_back(std::move(*found));
        assets.erase(found);
    }
    std::move(assets.begin(), assets.end(), std::back_inserter(result));
    return result;
}

// A C++ string literal; every byte outside a plain set is an octal escape, which never runs
// into the character after it.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '.' || c == '_' || c == '-') {
            out.push_back(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

std::string generate(const std::vector<Asset>& assets) {
    std::ostringstream out;
    out << "// Generated by brivelta-asset-pack from the front-end folder. Do not edit.\n"
           "#include <cstdint>\n#include <memory>\n#include <utility>\n#include <vector>\n\n"
           "#include \"context/embedded_assets.hpp\"\n#include \"platform/panic.hpp\"\n\n"
           "namespace brivelta::context {\nnamespace {\n\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        out << "// " << literal(assets[i].key) << "\nconstexpr std::uint8_t asset_" << i << "[] = {";
        const auto& bytes = assets[i].compressed;
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            out << (b % 16 == 0 ? "\n   " : "") << ' ' << static_cast<unsigned>(bytes[b]) << ',';
        }
        out << "\n};\n\n";
    }
    out << "}  // namespace\n\nstd::unique_ptr<AssetTable> embedded_asset_table() {\n"
           "    auto table = AssetTable::create({\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        out << "        AssetEntry{" << literal(assets[i].key) << ", asset_" << i << "},\n";
    }
    out << "    });\n"
           "    if (!table) platform::panic(\"embedded assets: \" + table.error().text);\n"
           "    return std::move(*table);\n}\n\n}  // namespace brivelta::context\n";
    return out.str();
}

// Written beside the target and renamed over it, so an interrupted run leaves no half source.
void write_atomically(const fs::path& output, const std::string& text) {
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) stop("cannot write " + temporary.string());
    }
    std::error_code error;
    fs::rename(temporary, output, error);
    if (error) {
        fs::remove(temporary, error);
        stop("cannot write " + output.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_arguments(argc, argv);
    std::set<fs::path> seen;
    std::vector<Asset> assets;
    for (const fs::path& file : options.files) {
        if (!seen.insert(fs::absolute(file).lexically_normal()).second) continue;
        std::string key = key_of(options.root, file);
        std::vector<std::uint8_t> compressed = compress(read_file(file), key);
        assets.push_back(Asset{std::move(key), std::move(compressed)});
    }
    write_atomically(options.output, generate(ordered(std::move(assets), options.lead_keys)));
    return 0;
}
