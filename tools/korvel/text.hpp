// Text facilities: printf-style formatting with widths in code points, UTF-8 decoding,
// case folding, strict decimal readers and the texts of error numbers. No locale.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "buffer.hpp"
#include "result.hpp"

namespace korvel {

// One argument of format(): a signed or unsigned number, or a text.
class Arg {
 public:
  template <std::signed_integral T>
  Arg(T number) : kind_(Kind::Signed), signed_(number) {}
  template <std::unsigned_integral T>
  Arg(T number) : kind_(Kind::Unsigned), unsigned_(number) {}
  template <class T>
  requires std::convertible_to<const T&, std::string_view> Arg(const T& text)
      : kind_(Kind::Text), text_(text) {}
  Arg(const Error& error) : kind_(Kind::Text), text_(error.text) {}

 private:
  friend void appendFormat(Buffer&, std::string_view, std::initializer_list<Arg>);
  enum class Kind { Signed, Unsigned, Text } kind_;
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
  std::string_view text_;
};

// Appends the directives to out, with %d, %x, %s and %v (an error's text), each with
// an optional "-" (left-align), "0" (zero fill) and width, filled from args. Widths
// count code points, and a longer value is never cut.
void appendFormat(Buffer& out, std::string_view directives, std::initializer_list<Arg> args);

// The same into a buffer of its own.
Buffer format(std::string_view directives, std::initializer_list<Arg> args);

// Appends a number in decimal, as %d does.
void appendDecimal(Buffer& out, std::int64_t number);

// The error with its text put into directives' one %v ("ELEM_LIST ids: %v"), its
// number kept.
Error wrapped(std::string_view directives, const Error& error);

// The code point at the start of text and its length in bytes; a byte that does not
// begin a valid UTF-8 sequence (overlong, surrogate, above U+10FFFF, cut short) is
// U+FFFD of length 1.
struct Decoded {
  char32_t codePoint;
  std::size_t length;
};
Decoded decodeUtf8(std::string_view text);

std::size_t codePointCount(std::string_view text);

// Equal under Unicode simple case folding.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// Strict decimal readers: the whole text, no spaces, in range. The unsigned reader
// takes digits only; the signed ones an optional "+" or "-" before the digits.
std::optional<std::uint32_t> readUnsigned32(std::string_view text);
std::optional<std::int32_t> readSigned32(std::string_view text);
std::optional<std::int64_t> readSigned64(std::string_view text);

// The description of an error number, or "errno N" where it has none.
Buffer errnoText(int number);

}  // namespace korvel
