// UTF-8 as korvel reads it: code points, their count, where a cut text ends, and equality
// under case folding.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvel {

// The code point at the start of text and its length in bytes; a byte that does not
// begin a valid UTF-8 sequence (overlong, surrogate, above U+10FFFF, cut short) is
// U+FFFD of length 1.
struct Decoded {
  char32_t codePoint;
  std::size_t length;
};
Decoded decodeUtf8(std::string_view text);

std::size_t codePointCount(std::string_view text);

// The bytes of text up to its last whole code point: without the UTF-8 sequence that its
// end cuts short, if any.
std::size_t wholeCodePointBytes(std::string_view text);

// The Unicode simple case folding of c (CaseFolding.txt's status C and S); c itself
// where it has none.
char32_t foldCase(char32_t c);

// Equal under Unicode simple case folding.
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace korvel
