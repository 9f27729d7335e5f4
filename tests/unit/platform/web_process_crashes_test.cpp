// Crashes of a window's web process: reloads while they are rare, the start page after the
// third within a minute, nothing more when the start page crashes too, and a fresh count once
// a minute has passed quietly.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/web_process_crashes.hpp"

namespace brivelta::platform {
namespace {

using Answer = WebProcessCrashes::Answer;

std::string name(Answer answer) {
    switch (answer) {
        case Answer::reload: return "reload";
        case Answer::show_start_page: return "start page";
        case Answer::give_up: return "give up";
    }
    return "?";
}

TEST(WebProcessCrashes, AnswersByTheCrashesOfTheLastMinute) {
    struct Case {
        std::string what;
        std::vector<std::pair<int, Answer>> crashes;  // second of the crash, expected answer
    };
    const Case cases[] = {
        {"a burst",
         {{0, Answer::reload},
          {10, Answer::reload},
          {20, Answer::show_start_page},
          {25, Answer::give_up},
          {26, Answer::give_up}}},
        {"rare crashes never add up",
         {{0, Answer::reload},
          {30, Answer::reload},
          {61, Answer::reload},
          {92, Answer::reload},
          {123, Answer::reload}}},
        {"a crash a full minute old no longer counts",
         {{0, Answer::reload}, {30, Answer::reload}, {60, Answer::reload}, {61, Answer::show_start_page}}},
        {"a quiet minute after giving up starts afresh",
         {{0, Answer::reload},
          {1, Answer::reload},
          {2, Answer::show_start_page},
          {3, Answer::give_up},
          {70, Answer::reload},
          {71, Answer::reload}}},
    };
    for (const Case& c : cases) {
        WebProcessCrashes crashes;
        const auto start = WebProcessCrashes::Clock::time_point{} + std::chrono::hours(1);
        for (const auto& [second, expected] : c.crashes) {
            EXPECT_EQ(name(crashes.on_crash(start + std::chrono::seconds(second))), name(expected))
                << c.what << ", the crash at " << second << " s";
        }
    }
}

}  // namespace
}  // namespace brivelta::platform
