#pragma once
// How a window answers crashes of its web process. A crash is most often the engine's bad
// luck, and the page comes back with a reload; a page that crashes the engine again and again
// (on load, say) would reload for ever, so after a few crashes within a short time the start
// page is shown instead, and when that crashes too nothing more is loaded.

#include <chrono>
#include <cstdint>
#include <deque>

namespace brivelta::platform {

class WebProcessCrashes {
public:
    using Clock = std::chrono::steady_clock;
    enum class Answer : std::uint8_t { reload, show_start_page, give_up };

    static constexpr int kLimit = 3;
    static constexpr std::chrono::seconds kWindow{60};

    // Counts the crash at `now` with those of the last kWindow: below kLimit the page is
    // reloaded, at kLimit the start page is shown, beyond it nothing more is loaded.
    Answer on_crash(Clock::time_point now);

private:
    std::deque<Clock::time_point> recent_;
};

}  // namespace brivelta::platform
