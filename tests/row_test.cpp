// The fast paths of a listing's row against the general ones beside them: the row
// written directly against appendFormat with msg::kRow, and the records zeroed and
// addressed by words against a byte-by-byte reading of what the kernel must receive.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "messages.hpp"
#include "model.hpp"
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
