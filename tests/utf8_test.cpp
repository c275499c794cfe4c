#include "utf8.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The first line of a file.
std::string firstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string utf8(char32_t c) {
  std::string text;
  if (c < 0x80) return text += static_cast<char>(c);
  if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
  } else {
    if (c < 0x10000) {
      text += static_cast<char>(0xE0 | c >> 12);
    } else {
      text += static_cast<char>(0xF0 | c >> 18);
      text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    }
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
  }
  return text += static_cast<char>(0x80 | (c & 0x3F));
}

// Every code point against the Unicode data that the table is generated from, not
// against the table: a run of it one member short, or one too long, or a wrong delta,
// shows here. The file is the machine's (Debian's unicode-data); the table must be of
// its version, or be generated anew from it with gen_casefold.py.
TEST(CaseFolding, EveryCodePointAsTheUnicodeData) {
  std::ifstream in(CASE_FOLDING);
  // A machine without the data says so, rather than failing what it cannot check.
  if (!in) GTEST_SKIP() << "cannot read " << CASE_FOLDING << ": Debian's unicode-data installs it";
  const std::string version = firstLine(CASE_FOLDING), table = firstLine(CASEFOLD_TABLE);
  ASSERT_EQ(version.rfind("# CaseFolding-", 0), 0u) << CASE_FOLDING << ": " << version;
  ASSERT_NE(table.find(" from " + version.substr(2) + ":"), std::string::npos)
      << CASEFOLD_TABLE << " (" << table << ") is not generated from " << CASE_FOLDING << " ("
      << version << ")";

  std::vector<char32_t> folded(0x110000);
  for (char32_t c = 0; c < folded.size(); ++c) folded[c] = c;
  std::vector<char32_t> listed;
  // Lines such as "0041; C; 0061; # LATIN CAPITAL LETTER A", and comments.
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    unsigned code = 0, mapping = 0;
    char semicolon = 0, status = 0;
    fields >> std::hex >> code >> semicolon >> status >> semicolon >> mapping;
    if (!fields || (status != 'C' && status != 'S')) continue;
    folded.at(code) = mapping;
    listed.push_back(code);
  }
  ASSERT_GT(listed.size(), 1000u) << CASE_FOLDING;

  std::ostringstream wrong;
  int wrongs = 0;
  for (char32_t c = 0; c < folded.size(); ++c) {
    if (foldCase(c) == folded[c]) continue;
    if (++wrongs <= 10)
      wrong << std::hex << std::uppercase << " U+" << static_cast<unsigned>(c) << " to U+"
            << static_cast<unsigned>(foldCase(c)) << ", not U+" << static_cast<unsigned>(folded[c]);
  }
  EXPECT_EQ(wrongs, 0) << "folded wrongly:" << wrong.str();
  // What the user meets: each letter that folds matches its folding as a text.
  for (char32_t c : listed)
    EXPECT_TRUE(equalIgnoringCase(utf8(c), utf8(folded[c])))
        << std::hex << std::uppercase << "U+" << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace korvel
