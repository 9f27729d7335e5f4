#pragma once
// An invariant of a parser that a fuzz input broke: the input is reported and the process
// aborts, so libFuzzer keeps the input as a crash artifact.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace brivelta::fuzz {

// The bytes as a C string literal, so a report can be pasted into a unit test.
inline std::string escaped(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u >= 0x20 && u < 0x7f) {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(digits[u >> 4]);
            out.push_back(digits[u & 0xf]);
            out += "\"\"";  // ends the escape, so a following hex digit stays a character
        }
    }
    return out + "\"";
}

[[noreturn]] inline void invariant_failed(const char* condition, std::string_view detail, const char* file, int line) {
    std::fprintf(stderr, "INVARIANT FAILED at %s:%d: %s\n  %.*s\n", file, line, condition,
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace brivelta::fuzz

// detail is any expression that gives a std::string, evaluated only on failure.
#define FUZZ_CHECK(condition, detail)                                                                   \
    do {                                                                                                \
        if (!(condition)) ::brivelta::fuzz::invariant_failed(#condition, (detail), __FILE__, __LINE__); \
    } while (false)
