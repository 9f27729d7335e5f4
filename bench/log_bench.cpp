// One log entry: folder lookup, open, checks, one write, close. The log goes to a private
// temporary folder, never to the user's own log.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "log/log.hpp"

namespace {

void append_log_line(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "brivelta-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const char* previous = std::getenv("TMPDIR");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TMPDIR", folder.c_str(), 1);

    for (auto _ : state) brivelta::log::append_log_line("окно и трей созданы");

    if (saved) {
        ::setenv("TMPDIR", saved->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(append_log_line);

}  // namespace
