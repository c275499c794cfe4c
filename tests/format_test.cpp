/*
 * Checks the text formatter and the UTF-8 helpers it pads with, by comparing results with literal
 * texts or with values worked out in the test. Padding and cutting both depend on where code
 * points end, so the later tests feed the helpers valid, malformed and truncated sequences.
 */
#include "format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "utf8.hpp"

namespace korvel {
namespace {

// Widths are minimums: 12345 in a field of 4 is printed whole. The numbers sit at the edges of 32
// and 64 bits, signed and unsigned. The lowest 64-bit value has no positive counterpart, and
// 42949672959 is 10 * 2^32 - 1, so its upper half is 9 and its lower half is all ones.
TEST(Format, Directives) {
  struct Case {
    Buffer got;
    std::string_view want;
  } cases[] = {
      {format("%-4d|", {5}), "5   |"},
      {format("%-4d|", {12345}), "12345|"},
      {format("%-2d|", {7u}), "7 |"},
      {format("%3d|", {5}), "  5|"},
      {format("%3d|", {1234}), "1234|"},
      {format("%d", {-5}), "-5"},
      {format("%d", {std::numeric_limits<std::int64_t>::min()}), "-9223372036854775808"},
      {format("%d", {std::numeric_limits<std::uint32_t>::max()}), "4294967295"},
      {format("%d", {std::uint64_t{1} << 32}), "4294967296"},
      {format("%d", {std::int64_t{-1} << 32}), "-4294967296"},
      {format("%d", {std::uint64_t{42949672959}}), "42949672959"},
      {format("%d", {std::uint64_t{10000000000000000000u}}), "10000000000000000000"},
      {format("%d", {std::numeric_limits<std::uint64_t>::max()}), "18446744073709551615"},
      {format("%d", {std::numeric_limits<std::int64_t>::max()}), "9223372036854775807"},
      {format("%02x %02x %02x", {10u, 255u, 0u}), "0a ff 00"},
      {format("%-4s|", {"INT"}), "INT |"},
      {format("%-4s|", {"IEC958"}), "IEC958|"},
      {format("%s: %v", {"open", Buffer("no such device")}), "open: no such device"},
      {format("100%% of %s", {"it"}), "100% of it"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got.view(), c.want);
}

// Widths count code points; a byte that is not valid UTF-8 counts as one.
TEST(Format, WidthsCountCodePoints) {
  // In a malformed sequence each byte counts alone, so the overlong "\xe0\x80\xaf" is 3, while the
  // valid "\xe2\x82\xac" of the same length is 1 and gets 7 spaces of fill.
  struct Case {
    const char* name;
    std::string text;
    std::size_t codePoints;
  } cases[] = {
      {"ascii", "Master", 6},
      {"two-byte", "Lautst\xc3\xa4rke", 10},
      {"three-byte", "\xe2\x82\xac", 1},
      {"four-byte", "\xf0\x9f\x8e\xb5", 1},
      {"lone continuation", "\x80", 1},
      {"invalid lead", "\xff\xfe", 2},
      {"overlong slash", "\xc0\xaf", 2},
      {"overlong three-byte", "\xe0\x80\xaf", 3},
      {"surrogate", "\xed\xa0\x80", 3},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 4},
      {"cut short", "a\xe2\x82", 3},
      {"largest", "\xf4\x8f\xbf\xbf", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codePointCount(c.text), c.codePoints) << c.name;
    std::string padded(format("%-8s|", {c.text}).view());
    // The sizes are unsigned, so without the test a text of 10 code points would wrap to a huge
    // fill.
    std::size_t fill = c.codePoints < 8 ? 8 - c.codePoints : 0;
    EXPECT_EQ(padded, c.text + std::string(fill, ' ') + "|") << c.name;
  }
}

// A text cut anywhere keeps its code points up to the last whole one: a text of each
// kind of code point cut at every byte, against the boundaries of its pieces.
TEST(Format, ACutTextKeepsItsWholeCodePoints) {
  const std::string pieces[] = {
      "a", "\xc3\xbc",         "\xe2\x82\xac", "\xf0\x9f\x8e\xa4", "\xff", "\x80",
      "b", "\xf0\x9f\x8e\xa4", "\x80"};
  std::string text;
  // The starting 0 guarantees that the lookup below finds a boundary at or before every cut.
  std::vector<std::size_t> boundaries = {0};
  for (const std::string& piece : pieces) boundaries.push_back((text += piece).size());
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    // The boundaries are 0, 1, 3, 6, 10 and so on. A cut at 5 falls inside the three-byte piece;
    // the first boundary above it is 6, so the one before, 3, is expected.
    std::size_t whole = *(std::upper_bound(boundaries.begin(), boundaries.end(), cut) - 1);
    EXPECT_EQ(wholeCodePointBytes(std::string_view(text).substr(0, cut)), whole)
        << "cut at " << cut;
  }
}

}  // namespace
}  // namespace korvel
