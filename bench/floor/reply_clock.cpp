// Preloaded into the program and into the floor alike (LD_PRELOAD): stamps every reply that
// either hands to the engine, on the native monotonic clock, so the round trip is measured the
// same way for both and not with the page's coarsened clock. The gaps between consecutive
// replies of a sequential call loop are the round trips.
//
//   REPLY_CLOCK_OUT=file REPLY_CLOCK_COUNT=10000   the stamps (ns) are written once COUNT
//                                                  replies have been seen after the first one
//   REPLY_CLOCK_START=file                         stamping starts with the first reply after
//                                                  this file exists
//
// Without a start, a reply given before the loop (the program's hello, the start page's own
// calls) would be the first stamp, and its gap to the loop's first reply, the time the harness
// took to hand the page its script, would count as one round trip.

#include <dlfcn.h>
#include <unistd.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using ReturnValue = void (*)(void* reply, void* value);

namespace {

std::vector<std::int64_t>& stamps() {
    static std::vector<std::int64_t> kept = [] {
        std::vector<std::int64_t> reserved;
        reserved.reserve(1 << 16);
        return reserved;
    }();
    return kept;
}

std::int64_t now_ns() {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return std::int64_t{at.tv_sec} * 1'000'000'000 + at.tv_nsec;
}

void write_out() {
    const char* path = std::getenv("REPLY_CLOCK_OUT");
    if (path == nullptr) return;
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return;
    for (std::int64_t stamp : stamps()) std::fprintf(out, "%lld\n", static_cast<long long>(stamp));
    std::fclose(out);
}

}  // namespace

extern "C" void webkit_script_message_reply_return_value(void* reply, void* value) {
    static const auto real =
        reinterpret_cast<ReturnValue>(dlsym(RTLD_NEXT, "webkit_script_message_reply_return_value"));
    static const std::size_t wanted = [] {
        const char* count = std::getenv("REPLY_CLOCK_COUNT");
        return count ? static_cast<std::size_t>(std::strtoull(count, nullptr, 10)) + 1 : 0;
    }();
    // Until the start, one look for the file per reply; none after it.
    static bool started = false;
    if (!started) {
        const char* start = std::getenv("REPLY_CLOCK_START");
        if (start != nullptr && access(start, F_OK) != 0) {
            real(reply, value);
            return;
        }
        started = true;
    }
    auto& kept = stamps();
    kept.push_back(now_ns());
    real(reply, value);
    if (kept.size() == wanted) write_out();
}
