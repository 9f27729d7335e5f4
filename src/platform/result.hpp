#pragma once
// Results as values: a success value, or an error text with the place that produced it.
// Nothing is thrown across the platform boundary or through a C callback.

#include <expected>
#include <source_location>
#include <string>
#include <utility>

namespace brivelta {

struct Error {
    std::string text;
    std::source_location where;
};

template <class T>
using Result = std::expected<T, Error>;

using Status = Result<void>;

inline std::unexpected<Error> fail(std::string text, std::source_location where = std::source_location::current()) {
    return std::unexpected(Error{std::move(text), where});
}

}  // namespace brivelta
