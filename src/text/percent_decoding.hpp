#pragma once
// Percent-escapes of addresses ("%2F"), decoded the same way wherever the program reads them.

#include <string>
#include <string_view>

namespace brivelta::text {

// The value of one hexadecimal digit, or -1 for any other character.
int hex_digit_value(char c);

// "%" and two hex digits become that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace brivelta::text
