#pragma once
// What a boundary does with an exception that is not a panic when it reaches a place where
// it must not go on unwinding (a C callback, the top of a thread of the desktop layer): it is
// the program's unrecoverable error all the same, so it is logged like a panic, through the
// installed panic hook, naming the exception and the boundary.

#include <exception>
#include <source_location>
#include <string>
#include <utility>

#include "platform/panic.hpp"

namespace brivelta::platform {

// The panic message for an exception that reached the boundary: its text (what() for a
// standard exception) and the boundary's function.
std::string escaped_exception_message(const std::exception_ptr& exception, const std::source_location& boundary);

// Runs the panic hook (or the default report) for the exception, located at the boundary;
// returns normally.
void report_escaped_exception(const std::exception_ptr& exception, const std::source_location& boundary);

// Runs body at the top of a thread that must outlive its failures: a panic (already logged by
// its hook) or any other exception (logged here as a panic) stops here. True when body
// returned normally.
template <class F>
bool contain_failure(F&& body, std::source_location boundary = std::source_location::current()) noexcept {
    try {
        std::forward<F>(body)();
        return true;
    } catch (const PanicUnwind&) {
        return false;
    } catch (...) {
        report_escaped_exception(std::current_exception(), boundary);
        return false;
    }
}

}  // namespace brivelta::platform
