// printf-style formatting into a buffer, with widths in code points, and the decimal
// digits of numbers. No locale.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "buffer.hpp"

namespace korvel {

class Arg;

// A printf-style format, checked when the program is compiled and read as it is used:
// text, and the directives %d, %x, %s and %v (a failure's text), each with an optional
// "-" (left-align), "0" (zero fill) and width; "%%" is a percent sign. Only the text
// and its fixed size are kept, where the directives taken apart would take a hundred
// bytes and more for each format.
class Format {
 public:
  consteval Format(const char* directives) : text_(directives) {
    std::string_view rest = text_;
    std::size_t count = 0;
    while (!rest.empty()) {
      std::size_t percent = rest.find('%');
      if (percent == std::string_view::npos || percent + 1 == rest.size()) break;
      if (count++ == kMostFields) tooManyDirectives();
      std::size_t i = percent + 1, width = 0;
      while (rest[i] == '-' || rest[i] == '0') ++i;
      for (; rest[i] >= '0' && rest[i] <= '9'; ++i) width = width * 10 + (rest[i] - '0');
      char conversion = rest[i];
      if (conversion != 'd' && conversion != 'x' && conversion != 's' && conversion != 'v' &&
          conversion != '%')
        unknownDirective();
      fixed_ += percent + width + 1;
      rest.remove_prefix(i + 1);
    }
    fixed_ += rest.size();
  }

  // The format as written.
  std::string_view text() const { return text_; }
  // The most bytes that it adds to its arguments, widths and padding included.
  std::size_t fixed() const { return fixed_; }

 private:
  static constexpr std::size_t kMostFields = 6;
  // Not constant expressions: a call stops the compilation at a faulty format.
  static void tooManyDirectives();
  static void unknownDirective();

  std::string_view text_;
  std::size_t fixed_ = 0;
};

// One argument of a format: a signed or unsigned number, or a text.
class Arg {
 public:
  template <std::signed_integral T>
  Arg(T number) : kind_(Kind::Signed), number_(static_cast<std::uint64_t>(number)) {}
  template <std::unsigned_integral T>
  Arg(T number) : kind_(Kind::Unsigned), number_(number) {}
  template <class T>
  requires std::convertible_to<const T&, std::string_view> Arg(const T& text)
      : kind_(Kind::Text), text_(text) {}
  // A buffer's text that lost bytes ends the formatted text, which lost bytes too.
  Arg(const Buffer& text) : kind_(Kind::Text), text_(text), failed_(text.failed()) {}

 private:
  friend void appendFormat(Buffer&, const Format&, std::initializer_list<Arg>);
  enum class Kind { Signed, Unsigned, Text } kind_;
  std::uint64_t number_ = 0;  // a signed number as its two's complement
  std::string_view text_;
  bool failed_ = false;
};

// Appends the format to out, its directives filled from args in order. Widths count
// code points, and a longer value is never cut. An error's text that memory cannot
// hold whole keeps its start (Buffer::roomOrRest).
void appendFormat(Buffer& out, const Format& format, std::initializer_list<Arg> args);

// The same into a buffer of its own.
Buffer format(const Format& format, std::initializer_list<Arg> args);
// The same for the text of a failure (see Buffer::forError).
Buffer formatError(const Format& format, std::initializer_list<Arg> args);

// Appends a number in decimal, as %d does.
void appendDecimal(Buffer& out, std::int64_t number);
// Writes it at to, at most kMostDecimalBytes; returns the end.
char* putDecimal(char* to, std::int64_t number);
constexpr std::size_t kMostDecimalBytes = sizeof "-9223372036854775808" - 1;

}  // namespace korvel
