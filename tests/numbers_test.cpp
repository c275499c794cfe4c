/*
 * Runs one table of decimal texts through three integer readers, unsigned 32-bit, signed 32-bit
 * and signed 64-bit, and compares each result with the value expected of that reader. An empty
 * optional stands for a refused text, so zero and refusal stay distinct. The rows gather around
 * the limits of each type, signs, leading zeros and stray characters.
 */
#include "numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace korvel {
namespace {

TEST(Decimal, Readers) {
  using std::nullopt;
  struct Case {
    const char* text;
    // A sign is refused here whatever the value: "+12" and "-0" give nullopt, though 12 and 0
    // would fit.
    std::optional<std::uint32_t> u32;
    // The negative side reaches one further: "-2147483648" is read, "2147483648" is not.
    std::optional<std::int32_t> i32;
    // The least value is spelled with numeric_limits in its row, since 9223372036854775808 without
    // its minus fits no signed 64-bit literal.
    std::optional<std::int64_t> i64;
  } cases[] = {
      {"0", 0, 0, 0},
      {"007", 7, 7, 7},
      {"+12", nullopt, 12, 12},
      {"-1", nullopt, -1, -1},
      {"-0", nullopt, 0, 0},
      {"4294967295", 4294967295u, nullopt, 4294967295},
      {"4294967296", nullopt, nullopt, 4294967296},
      {"2147483647", 2147483647u, 2147483647, 2147483647},
      {"2147483648", 2147483648u, nullopt, 2147483648},
      {"-2147483648", nullopt, -2147483648, -2147483648},
      {"-2147483649", nullopt, nullopt, -2147483649},
      {"9223372036854775807", nullopt, nullopt, 9223372036854775807},
      {"9223372036854775808", nullopt, nullopt, nullopt},
      {"-9223372036854775808", nullopt, nullopt, std::numeric_limits<std::int64_t>::min()},
      {"-9223372036854775809", nullopt, nullopt, nullopt},
      {"+2147483647", nullopt, 2147483647, 2147483647},
      {"+4294967296", nullopt, nullopt, 4294967296},
      {"+9223372036854775807", nullopt, nullopt, 9223372036854775807},
      {"+9223372036854775808", nullopt, nullopt, nullopt},
      {"-4294967296", nullopt, nullopt, -4294967296},
      {"-4294967295", nullopt, nullopt, -4294967295},
      // Past 2^64 the magnitude times ten wraps: the reader must refuse it before.
      {"18446744073709551615", nullopt, nullopt, nullopt},
      {"18446744073709551616", nullopt, nullopt, nullopt},
      {"-18446744073709551616", nullopt, nullopt, nullopt},
      {"20000000000000000000", nullopt, nullopt, nullopt},
      {"+20000000000000000000", nullopt, nullopt, nullopt},
      {"-20000000000000000000", nullopt, nullopt, nullopt},
      {"36893488147419103232", nullopt, nullopt, nullopt},  // 2^65
      {"100000000000000000000000", nullopt, nullopt, nullopt},
      {"0000000000000000000000000042", 42, 42, 42},  // long, yet small
      {"", nullopt, nullopt, nullopt},
      {"+", nullopt, nullopt, nullopt},
      {"-", nullopt, nullopt, nullopt},
      {"+-1", nullopt, nullopt, nullopt},
      {"--1", nullopt, nullopt, nullopt},
      {" 1", nullopt, nullopt, nullopt},
      {"1 ", nullopt, nullopt, nullopt},
      {"12abc", nullopt, nullopt, nullopt},
      {"0x10", nullopt, nullopt, nullopt},
      {"1e3", nullopt, nullopt, nullopt},
      {"\xd9\xa1", nullopt, nullopt, nullopt},  // an Arabic-Indic digit
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing text and
  // reader. The quotes in the message make the empty text and the spaces in " 1" and "1 " visible.
  for (const Case& c : cases) {
    EXPECT_EQ(readUnsigned32(c.text), c.u32) << '"' << c.text << '"';
    EXPECT_EQ(readSigned32(c.text), c.i32) << '"' << c.text << '"';
    EXPECT_EQ(readSigned64(c.text), c.i64) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace korvel
