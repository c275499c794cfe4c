// The fast paths of a listing's row against the general ones beside them: the row
// written directly against appendFormat with msg::kRow, and the records zeroed and
// addressed by words against a byte-by-byte reading of what the kernel must receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "messages.hpp"
#include "model.hpp"
#include "utf8.hpp"
#include "values.hpp"

namespace korvel {
namespace {

struct NameCase {
  const char* label;
  std::string bytes;  // the Name field's first bytes; the rest of the 44 is filler
};

// Every class of name: empty, ASCII of each length around the word and the column,
// all 44 bytes with no NUL, UTF-8 of each length, and bytes that are no UTF-8.
std::vector<NameCase> nameCases() {
  std::vector<NameCase> cases = {
      {"empty", ""},
      {"ascii", "Master Playback Volume"},
      {"43 ascii", std::string(43, 'a')},
      {"44 ascii, no NUL", std::string(44, 'b')},
      {"2-byte UTF-8", "Lautst\xC3\xA4rke"},
      {"3-byte UTF-8", "\xE9\x9F\xB3\xE9\x87\x8F"},
      {"4-byte UTF-8", "Mic \xF0\x9F\x8E\xA4"},
      {"UTF-8 at the end of all 44", std::string(42, 'c') + "\xC3\xA9"},
      {"a lone continuation byte", "Bad \x80 byte"},
      {"a lead byte cut short", "Cut \xE2\x82"},
      {"0xFF", "\xFF"},
      {"a high byte in the first word", "\xC3\xA9t\xC3\xA9"},
      {"a high byte in the last word", std::string(40, 'd') + "\xFE"},
      {"control bytes", "tab\there\x01"},
  };
  for (std::size_t n = 1; n <= 9; ++n)
    cases.push_back({"ascii of a few bytes", std::string(n, 'x')});
  return cases;
}

elemID identity(std::uint32_t numid, const std::string& name, unsigned char filler) {
  elemID id;
  std::memset(&id, filler, sizeof id);
  id.Numid = numid;
  std::memcpy(id.Name, name.data(), name.size());
  if (name.size() < kNameBytes) id.Name[name.size()] = 0;
  return id;
}

// appendRow's row next to appendFormat's, into a fresh buffer (its own bytes, which the
// longest values outgrow: they take the general path) and into one that a longer row has
// grown (where the common row takes its own).
// The label names the case, made only for a failure.
template <class Label>
void expectRowsEqual(const elemID& id, std::uint32_t type, std::uint32_t count,
                     std::string_view values, const Label& label) {
  elemInfo info;
  std::memset(&info, 0, sizeof info);
  info.id = id;
  info.type = type;
  info.count = count;
  Buffer expected;
  appendFormat(expected, msg::kRow, {id.Numid, typeName(type), count, nameStr(id), values});
  const Buffer valuesText(values);

  Buffer fresh;
  appendRow(fresh, id, info, valuesText);
  if (fresh.view() != expected.view())
    ADD_FAILURE() << label() << " (fresh buffer): " << fresh.view() << "\nnot " << expected.view();

  static Buffer reused(std::string(300, 'z'));
  reused.clear();
  appendRow(reused, id, info, valuesText);
  if (reused.view() != expected.view())
    ADD_FAILURE() << label() << " (grown buffer): " << reused.view() << "\nnot " << expected.view();

  reused.clear();
  reused.append("before ");
  appendRow(reused, id, info, valuesText);
  if (reused.view() != "before " + std::string(expected.view()))
    ADD_FAILURE() << label() << " (appended): " << reused.view();

  // Values whose bytes were dropped fail the row on either path, as a format's argument
  // does: a cut row must not be printed.
  Buffer dropped(values);
  dropped.fail();
  fresh.clear();
  appendRow(fresh, id, info, dropped);
  reused.clear();
  appendRow(reused, id, info, dropped);
  if (!fresh.failed() || !reused.failed())
    ADD_FAILURE() << label() << " (values failed): the row did not fail";
}

TEST(Row, DirectRowEqualsTheFormattedOneForEveryClass) {
  const std::uint32_t ids[] = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65535, 4294967295u};
  const std::uint32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 4294967295u};
  const std::uint32_t counts[] = {0, 1, 2, 9, 10, 99, 100, 128, 4294967295u};
  const std::string values[] = {
      "", "On", "0 0", "Off On", "-2147483648", "caf\xC3\xA9", std::string(200, 'v')};
  const unsigned char fillers[] = {0, 0x80, 0xFF};
  for (const NameCase& name : nameCases())
    for (unsigned char filler : fillers)
      for (std::uint32_t numid : ids)
        for (std::uint32_t type : types)
          for (std::uint32_t count : counts)
            for (const std::string& value : values) {
              auto label = [&] {
                return std::string(name.label) + ", id " + std::to_string(numid) + ", type " +
                       std::to_string(type) + ", count " + std::to_string(count) + ", filler " +
                       std::to_string(filler) + ", values '" + value + "'";
              };
              expectRowsEqual(identity(numid, name.bytes, filler), type, count, value, label);
            }
}

// Names of random bytes, ASCII for the most part, with the other fields around the
// common row's limits.
TEST(Row, DirectRowEqualsTheFormattedOneForRandomRows) {
  std::mt19937 random(22);
  auto pick = [&](std::uint32_t below) {
    return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random);
  };
  for (int i = 0; i < 100000; ++i) {
    std::string name(pick(kNameBytes + 1), ' ');
    for (char& c : name) c = static_cast<char>(pick(8) == 0 ? pick(256) : ' ' + pick(95));
    std::uint32_t numid = pick(4) == 0 ? pick(4294967295u) : pick(20000);
    std::uint32_t type = pick(8), count = pick(4) == 0 ? pick(1000) : pick(128);
    std::string value(pick(12), '0');
    for (char& c : value) c = static_cast<char>(' ' + pick(95));
    elemID id = identity(numid, name, static_cast<unsigned char>(pick(256)));
    expectRowsEqual(id, type, count, value, [&] { return "random row " + std::to_string(i); });
    if (HasFailure()) return;
  }
}

// BOOLEAN and INTEGER values written directly, where the buffer holds them all already,
// against the same values appended one by one into a fresh buffer.
TEST(Row, DirectValuesEqualTheAppendedOnes) {
  test::Model model;
  Device device{model, 3};
  const long patterns[] = {
      0, 1, -1, 7, 100, -100, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()};
  for (std::uint32_t type : {SNDRV_CTL_ELEM_TYPE_BOOLEAN, SNDRV_CTL_ELEM_TYPE_INTEGER})
    for (std::uint32_t count : {0u, 1u, 2u, 3u, 127u, 128u, 129u, 4294967295u})
      for (std::size_t p = 0; p < std::size(patterns); ++p) {
        std::string label = "type " + std::to_string(type) + ", count " + std::to_string(count) +
                            ", pattern " + std::to_string(p);
        elemInfo info;
        std::memset(&info, 0, sizeof info);
        info.type = type;
        info.count = count;
        elemValue value;
        std::memset(&value, 0, sizeof value);
        for (std::size_t i = 0; i < 128; ++i)
          putLong(value, i, i % 3 == 0 ? patterns[p] : patterns[(p + i) % std::size(patterns)]);
        Buffer fresh;
        elemInfo item;
        ASSERT_TRUE(formatValue(fresh, device, info, value, item)) << label;
        Buffer grown(std::string(4096, 'z'));
        grown.clear();
        grown.append("x ");
        ASSERT_TRUE(formatValue(grown, device, info, value, item)) << label;
        EXPECT_EQ(grown.view(), "x " + std::string(fresh.view())) << label;
      }
}

// A listing's row as its columns make it, from plain pieces: the id, the type and the
// count left-aligned in 4, 4 and 2 places, the name in 44 code points (nameWidth is its
// own), each followed by a tab, then the values and a newline. A wider text is not cut.
std::string rowOf(std::uint32_t numid, const std::string& type, std::uint32_t count,
                  const std::string& name, std::size_t nameWidth, const std::string& values) {
  auto column = [](const std::string& text, std::size_t width, std::size_t places) {
    return text + std::string(places > width ? places - width : 0, ' ') + "\t";
  };
  std::string id = std::to_string(numid), slots = std::to_string(count);
  return column(id, id.size(), 4) + column(type, type.size(), 4) + column(slots, slots.size(), 2) +
         column(name, nameWidth, 44) + values + "\n";
}

// n copies of a number's decimal digits, joined by single spaces.
template <class Number>
std::string repeated(Number number, std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(number);
  }
  return text;
}

// A fresh buffer with a fence of known bytes right after it, which a write past the
// buffer's own bytes changes.
struct Fenced {
  Buffer text;
  unsigned char fence[64];
  Fenced() { std::memset(fence, 0xA5, sizeof fence); }
  bool intact() const {
    return std::all_of(std::begin(fence), std::end(fence),
                       [](unsigned char b) { return b == 0xA5; });
  }
};

// The widest values, each slot its type's longest number, at every count of slots up to
// what the value record holds (and one past it, which shows the record's slots): into a
// fresh buffer, whose own bytes the direct path takes while the most they can take fits;
// into a grown one, where it takes them all; and into a full one, where every slot is
// appended on the general path. The row, likewise, on the fast path and the general one.
struct Widest {
  const char* what;
  std::uint32_t type;
  std::string typeColumn;
  std::size_t capacity;  // of the kernel's value union
  std::int64_t number;
};
const Widest kWidest[] = {
    {"INTEGER at LONG_MIN", SNDRV_CTL_ELEM_TYPE_INTEGER, "INT",
     std::size(elemValue{}.value.integer), std::numeric_limits<long>::min()},
    {"INTEGER at LONG_MAX", SNDRV_CTL_ELEM_TYPE_INTEGER, "INT",
     std::size(elemValue{}.value.integer), std::numeric_limits<long>::max()},
    {"INTEGER64 at its least", SNDRV_CTL_ELEM_TYPE_INTEGER64, "INT64",
     std::size(elemValue{}.value.integer64), std::numeric_limits<std::int64_t>::min()},
    {"INTEGER64 at its most", SNDRV_CTL_ELEM_TYPE_INTEGER64, "INT64",
     std::size(elemValue{}.value.integer64), std::numeric_limits<std::int64_t>::max()},
};

elemValue widestValue(const Widest& w) {
  elemValue value;
  std::memset(&value, 0, sizeof value);
  for (std::size_t i = 0; i < w.capacity; ++i) {
    if (w.type == SNDRV_CTL_ELEM_TYPE_INTEGER)
      putLong(value, i, static_cast<long>(w.number));
    else
      value.value.integer64[i] = w.number;
  }
  return value;
}

std::string widestText(const Widest& w, std::size_t count) {
  std::size_t n = std::min(count, w.capacity);
  return w.type == SNDRV_CTL_ELEM_TYPE_INTEGER ? repeated(static_cast<long>(w.number), n)
                                               : repeated(w.number, n);
}

TEST(Row, WidestValuesOfEveryCount) {
  test::Model model;
  Device device{model, 3};
  const std::string name = "Wide";
  elemID id = identity(5, name, 0);
  for (const Widest& w : kWidest) {
    const elemValue value = widestValue(w);
    for (std::uint32_t count = 0; count <= w.capacity + 1; ++count) {
      std::string label = std::string(w.what) + ", " + std::to_string(count) + " slots";
      const std::string want = widestText(w, count);
      elemInfo info;
      std::memset(&info, 0, sizeof info);
      info.id = id;
      info.type = w.type;
      info.count = count;
      elemInfo item;

      Fenced fresh;
      ASSERT_TRUE(formatValue(fresh.text, device, info, value, item)) << label;
      EXPECT_TRUE(fresh.intact()) << label << ": written past a fresh buffer's own bytes";
      EXPECT_EQ(fresh.text.view(), want) << label << ", fresh buffer";
      Buffer grown(std::string(8192, 'z'));
      grown.clear();
      ASSERT_TRUE(formatValue(grown, device, info, value, item)) << label;
      EXPECT_EQ(grown.view(), want) << label << ", grown buffer";
      Buffer full(std::string(Buffer::kOwnBytes, 'f'));
      ASSERT_TRUE(formatValue(full, device, info, value, item)) << label;
      EXPECT_EQ(full.view(), std::string(Buffer::kOwnBytes, 'f') + want)
          << label << ", full buffer";

      const std::string row = rowOf(5, w.typeColumn, count, name, name.size(), want);
      const Buffer values(want);
      Fenced freshRow;
      appendRow(freshRow.text, id, info, values);
      EXPECT_TRUE(freshRow.intact()) << label << ": row written past a fresh buffer's own bytes";
      EXPECT_EQ(freshRow.text.view(), row) << label << ", row in a fresh buffer";
      grown.clear();
      appendRow(grown, id, info, values);
      EXPECT_EQ(grown.view(), row) << label << ", row in a grown buffer";
      Buffer fullRow(std::string(Buffer::kOwnBytes, 'f'));
      appendRow(fullRow, id, info, values);
      EXPECT_EQ(fullRow.view(), std::string(Buffer::kOwnBytes, 'f') + row)
          << label << ", row in a full buffer";
    }
  }
}

// The same values listed and read by whole runs, in the buffers that the program makes.
TEST(Row, WidestValuesListedAndRead) {
  for (const Widest& w : kWidest) {
    for (std::uint32_t count = 0; count <= w.capacity; ++count) {
      std::string label = std::string(w.what) + ", " + std::to_string(count) + " slots";
      const std::string want = widestText(w, count);
      test::Model model;
      test::ModelElement& e = model.card(0).add(w.type, "Wide", count);
      e.values = widestValue(w).value;
      EXPECT_EQ(
          test::runKorvel(model, {}),
          (test::Outcome{
              0, "Number of controls: 1\n" + rowOf(1, w.typeColumn, count, "Wide", 4, want), ""}))
          << label << ", listed";
      model.out.clear();
      EXPECT_EQ(test::runKorvel(model, {"Wide"}), (test::Outcome{0, "Wide: " + want + "\n", ""}))
          << label << ", read";
    }
  }
}

// The code points of text counted a byte at a time: a lead byte with the continuation
// bytes that it asks for is one, and so is every other byte. It differs from UTF-8's
// rules only on overlong forms, surrogates and numbers past U+10FFFF, which the names
// below do not hold.
std::size_t countByBytes(std::string_view text) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    std::size_t length = byte(i) >= 0xC2 && byte(i) < 0xE0   ? 2
                         : byte(i) >= 0xE0 && byte(i) < 0xF0 ? 3
                         : byte(i) >= 0xF0 && byte(i) < 0xF5 ? 4
                                                             : 1;
    std::size_t whole = 1;
    while (whole < length && i + whole < text.size() && (byte(i + whole) & 0xC0) == 0x80) ++whole;
    i += whole == length ? length : 1;
  }
  return count;
}

// What a name's first byte past ASCII can be.
struct Piece {
  const char* what;
  std::string bytes;
};
const Piece kPieces[] = {
    {"a 2-byte lead", "\xC3\x9C"},          // Ü
    {"a 3-byte lead", "\xE2\x82\xAC"},      // €
    {"a 4-byte lead", "\xF0\x9F\x8E\xA4"},  // a microphone
    {"a lead cut short", "\xC3"},           // with no continuation byte after it
    {"a continuation byte", "\x9C"},        // alone
    {"an invalid byte", "\xFF"},
};
const std::string kAscii = "Master Playback Volume and Capture Switch, left";

// The width of a name whose first byte past ASCII lies at each offset of the first two
// 8-byte words, whatever follows it, with the text's start at each alignment: a
// word-at-a-time scan whose mask missed a byte of the word would take a lead byte there
// for ASCII where the rest of its code point lies in the next word (at offset 7 or 15,
// the top byte of a little-endian word, the low one of a big-endian word), and count
// its continuation bytes as code points of their own.
TEST(Row, NameWidthAtEveryByteOfTheScan) {
  alignas(16) char room[64];
  for (const Piece& piece : kPieces)
    for (std::size_t offset = 0; offset < 16; ++offset)
      for (std::size_t tail = 0; tail <= 16; ++tail) {
        const std::string text = kAscii.substr(0, offset) + piece.bytes + kAscii.substr(0, tail);
        for (std::size_t align = 0; align < 8; ++align) {
          std::copy(text.begin(), text.end(), room + align);
          std::size_t width = codePointCount({room + align, text.size()});
          if (width != countByBytes(text)) {
            ADD_FAILURE() << piece.what << " at " << offset << ", " << tail
                          << " ASCII bytes after it, start at " << align << ": " << width
                          << " code points, not " << countByBytes(text);
            break;
          }
        }
      }
}

// The same names in a listing, each at every offset that its name's 44 bytes allow:
// the value column starts past 44 code points of name, as counted a byte at a time.
TEST(Row, NameColumnAtEveryByteOfTheScan) {
  test::Model model;
  std::vector<std::string> labels, rows;
  for (const Piece& piece : kPieces)
    for (std::size_t offset = 0; offset + piece.bytes.size() <= kNameBytes; ++offset) {
      std::string name = kAscii.substr(0, offset) + piece.bytes + "berblendung";
      name.resize(std::min(name.size(), kNameBytes));
      model.card(0).boolean(name, {1});
      auto numid = static_cast<std::uint32_t>(rows.size() + 1);
      rows.push_back(rowOf(numid, "BOOL", 1, name, countByBytes(name), "On"));
      labels.push_back(std::string(piece.what) + " at " + std::to_string(offset));
    }
  test::Outcome run = test::runKorvel(model, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string_view out = run.out;
  const std::string header = "Number of controls: " + std::to_string(rows.size()) + "\n";
  ASSERT_EQ(out.substr(0, header.size()), header);
  out.remove_prefix(header.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::size_t end = out.find('\n') + 1;
    EXPECT_EQ(out.substr(0, end), rows[i]) << labels[i];
    out.remove_prefix(end == 0 ? out.size() : end);
  }
  EXPECT_EQ(out, "") << "rows past the last";
}

// The request's record as the kernel must receive it: the identity, then zero bytes.
template <class Record>
void expectAddressed(const char* label) {
  for (unsigned char before : {0x00, 0xA5, 0xFF}) {
    Record record;
    std::memset(&record, before, sizeof record);
    elemID id = identity(7, "Capture Switch", 0x5A);
    addressTo(record, id);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_EQ(std::memcmp(bytes, &id, sizeof id), 0) << label << ", bytes " << int(before);
    for (std::size_t i = sizeof id; i < sizeof record; ++i)
      ASSERT_EQ(bytes[i], 0) << label << ", byte " << i << " of " << sizeof record;
  }
}

TEST(Row, AddressedRecordsAreTheIdentityThenZeros) {
  expectAddressed<elemInfo>("elemInfo");
  expectAddressed<elemValue>("elemValue");
  // The record's own identity, as the write mode sends it.
  elemInfo info;
  std::memset(&info, 0x33, sizeof info);
  elemID own = info.id;
  addressTo(info, info.id);
  EXPECT_EQ(std::memcmp(&info.id, &own, sizeof own), 0) << "own identity";
}

TEST(Row, ShortCopiesAndFillsOfEveryLengthAndOffset) {
  char from[64], to[80];
  for (std::size_t i = 0; i < sizeof from; ++i) from[i] = static_cast<char>('A' + i % 26);
  for (std::size_t offset = 0; offset < 8; ++offset)
    for (std::size_t n = 0; n <= 40; ++n) {
      std::memset(to, '#', sizeof to);
      char* end = copyShort(to + offset, from + offset / 2, n);
      EXPECT_EQ(end, to + offset + n) << "copy of " << n << " at " << offset;
      EXPECT_EQ(std::string(to + offset, n), std::string(from + offset / 2, n))
          << "copy of " << n << " at " << offset;
      EXPECT_EQ(to[offset + n], '#') << "copy of " << n << " at " << offset << " overran";
      std::memset(to, '#', sizeof to);
      end = fillShort(to + offset, n, ' ');
      EXPECT_EQ(end, to + offset + n) << "fill of " << n << " at " << offset;
      EXPECT_EQ(std::string(to + offset, n), std::string(n, ' '))
          << "fill of " << n << " at " << offset;
      EXPECT_EQ(to[offset + n], '#') << "fill of " << n << " at " << offset << " overran";
    }
}

}  // namespace
}  // namespace korvel
