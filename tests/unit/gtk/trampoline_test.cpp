// The boundary between C callbacks and program code: a panic or any other exception stops
// there, is logged as a panic and ends the loop with 101; once the loop is asked to end, no
// later handler runs.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gtk/event_loop.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/panic.hpp"

namespace brivelta::platform::gtk {
namespace {

// Panic reports collected by the hook that SetUp installs; cleared before each test and each case
// so every size check counts from zero.
std::vector<PanicReport> reports;

void record(const PanicReport& report) { reports.push_back(report); }

class TrampolineTest : public ::testing::Test {
protected:
    void SetUp() override {
        reports.clear();
        // Resetting the loop here matters because an ended loop runs no further handlers, so a
        // loop left ended by an earlier test would skip the handlers run here.
        event_loop::reset();
        set_panic_hook(record);
    }
    void TearDown() override {
        // Removing the hook keeps record from being called after the test, once reports is no
        // longer being checked.
        set_panic_hook(nullptr);
        event_loop::reset();
    }
};

// The report is expected to carry this file and this function's name, so guarded has to be called
// from this named function rather than from a lambda in the test body.
void boundary_that_meets(const std::function<void()>& failure) { guarded(failure); }

TEST_F(TrampolineTest, AnExceptionThatIsNotAPanicIsLoggedAsOneNamingTheBoundary) {
    struct Case {
        std::function<void()> failure;
        std::string text;
    };
    // Three kinds of exception: a standard one with no text of its own reports its type name, a
    // runtime_error reports its what() text, and a thrown int reports a fixed text for an unknown
    // type.
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "std::bad_alloc"},
        {[] { throw std::runtime_error("снимок слишком велик"); }, "снимок слишком велик"},
        {[] { throw 42; }, "исключение неизвестного типа"},
    };
    for (const Case& c : cases) {
        reports.clear();
        // Each case ends the loop with 101, so the loop is reset before the next case or its
        // handler would not run at all.
        event_loop::reset();
        boundary_that_meets(c.failure);
        ASSERT_EQ(reports.size(), 1u) << c.text;
        const PanicReport& report = reports[0];
        EXPECT_NE(report.file.find("trampoline_test.cpp"), std::string::npos) << report.file;
        ASSERT_TRUE(report.message) << c.text;
        EXPECT_NE(report.message->find("boundary_that_meets"), std::string::npos) << *report.message;
        // The message names the boundary first and ends with a colon, a blank and the exception's
        // text.
        EXPECT_TRUE(report.message->ends_with(": " + c.text)) << *report.message;
        EXPECT_TRUE(event_loop::panicked());
        EXPECT_EQ(event_loop::exit_code(), 101);
    }
}

// A real panic is reported once, by the panic hook alone; guarded must not log it a second time as
// an exception.
TEST_F(TrampolineTest, APanicIsLoggedOnceByItsOwnHook) {
    guarded([] { panic("сбой"); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "сбой");
    EXPECT_EQ(event_loop::exit_code(), 101);
}

TEST_F(TrampolineTest, NoHandlerRunsOnceTheLoopIsAskedToEnd) {
    int ran = 0;
    guarded([&] { ++ran; });
    // After request_end(0) the second handler is skipped, the exit code stays 0 and nothing counts
    // as a panic.
    event_loop::request_end(0);
    guarded([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(event_loop::exit_code(), 0);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace brivelta::platform::gtk
