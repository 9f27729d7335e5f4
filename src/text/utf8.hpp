#pragma once
// UTF-8 as the program checks and repairs it: one decoder of sequence lengths behind the
// check (snapshot texts) and the repair (addresses of the local origin).

#include <string>
#include <string_view>

namespace brivelta::text {

// The length of the well-formed UTF-8 sequence at the start of bytes (which is not empty), or
// the length of its longest well-formed beginning as a negative number (at least -1). No
// overlong form, no surrogate and nothing above U+10FFFF is well formed.
int utf8_sequence_length(std::string_view bytes);

// True when all of the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Every ill-formed part of the bytes becomes one U+FFFD, as the web's decoders do.
std::string utf8_with_replacements(std::string_view bytes);

}  // namespace brivelta::text
