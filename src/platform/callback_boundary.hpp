#pragma once
// What a boundary does with an exception that is not a panic when it reaches a place where
// it must not go on unwinding (a C callback, the top of a thread of the desktop layer): it is
// the program's unrecoverable error all the same, so it is logged like a panic, through the
// installed panic hook, naming the exception and the boundary.

#include <exception>
#include <source_location>
#include <string>

namespace brivelta::platform {

// The panic message for an exception that reached the boundary: its text (what() for a
// standard exception) and the boundary's function.
std::string escaped_exception_message(const std::exception_ptr& exception, const std::source_location& boundary);

// Runs the panic hook (or the default report) for the exception, located at the boundary;
// returns normally.
void report_escaped_exception(const std::exception_ptr& exception, const std::source_location& boundary);

}  // namespace brivelta::platform
