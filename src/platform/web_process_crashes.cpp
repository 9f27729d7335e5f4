/*
 * Crashes at least kWindow old leave the deque first: crashes at 0, 10 and 20 s answer reload,
 * reload, then show_start_page; a crash at 70 s drops those at 0 and 10, leaving two, so reload.
 */
#include "platform/web_process_crashes.hpp"

namespace brivelta::platform {

WebProcessCrashes::Answer WebProcessCrashes::on_crash(Clock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= kWindow) recent_.pop_front();
    recent_.push_back(now);
    const auto count = static_cast<int>(recent_.size());
    if (count < kLimit) return Answer::reload;
    if (count == kLimit) return Answer::show_start_page;
    return Answer::give_up;
}

}  // namespace brivelta::platform
