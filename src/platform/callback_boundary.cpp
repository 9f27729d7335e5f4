/*
 * Builds a panic message from the boundary's function name and the exception's text, and hands it
 * to run_panic_hook.
 */
#include "platform/callback_boundary.hpp"

#include "platform/panic.hpp"

namespace brivelta::platform {
namespace {

std::string exception_text(const std::exception_ptr& exception) {
    if (!exception) return "исключение без значения";
    try {
        // Rethrowing is the only way to reach the exception's type. A null pointer, which cannot
        // be rethrown, and a non-standard exception each get a fixed text instead of what().
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "исключение неизвестного типа";
    }
}

}  // namespace

std::string escaped_exception_message(const std::exception_ptr& exception, const std::source_location& boundary) {
    return "исключение C++ дошло до границы обратного вызова `" + std::string(boundary.function_name()) +
           "`: " + exception_text(exception);
}

void report_escaped_exception(const std::exception_ptr& exception, const std::source_location& boundary) {
    run_panic_hook(escaped_exception_message(exception, boundary), boundary);
}

}  // namespace brivelta::platform
