#include "utf8.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(CaseFolding, SimpleFoldingOverUtf8) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"on", "ON", true},
      {"True", "tRUE", true},
      {"on", "o", false},
      // The edges of the letters and the bytes beside them, 0x20 apart as the pairs are.
      {"A", "a", true},
      {"Z", "z", true},
      {"@", "`", false},
      {"[", "{", false},
      {"", "", true},
      {"\xc3\x84rger", "\xc3\xa4RGER", true},  // Ä, ä
      {"\xce\xa3", "\xcf\x82", true},          // Σ and final ς fold to σ
      {"\xe2\x84\xaa", "k", true},             // the Kelvin sign folds to k
      {"\xc5\xbf", "S", true},                 // long s
      {"\xe1\xba\x9e", "\xc3\x9f", true},      // ẞ folds to ß (status S)
      {"Stra\xc3\x9f"
       "e",
       "STRASSE", false},        // ß to ss is full folding only
      {"\xc4\xb0", "i", false},  // İ folds only in Turkish or fully
      {"\xff", "\xfe", true},    // both are U+FFFD
      {"\xff", "\xef\xbf\xbd", true},
      {"a\xff", "A", false},
      {"\xd0\x93\xd1\x80\xd0\xbe\xd0\xbc", "\xd0\xb3\xd0\xa0\xd0\x9e\xd0\x9c", true},  // Гром
      // The table holds runs; every other code point of Latin Extended-A folds.
      {"\xc4\x80", "\xc4\x81", true},                  // Ā, ā: a run's first
      {"\xc4\xae", "\xc4\xaf", true},                  // Į, į: its last
      {"\xc4\x81", "\xc4\x82", false},                 // ā, Ă: between its members
      {"\xc4\xb1", "I", false},                        // dotless ı: no fold, past the run
      {"\xea\xad\xb0", "\xe1\x8e\xa0", true},          // Cherokee ꭰ to Ꭰ, far below
      {"\xf0\x9e\xa4\x80", "\xf0\x9e\xa4\xa2", true},  // Adlam, the last run
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
    EXPECT_EQ(equalIgnoringCase(c.b, c.a), c.equal) << c.b << " ~ " << c.a;
  }
}

}  // namespace
}  // namespace korvel
