/*
 * Checks how element types are named, how many value slots each type has, and how an element's
 * values turn into one line of words. The formatting tests add elements to card 0 of a Model, then
 * call rendered, which opens the card's control device, reads the element's info and value records
 * through it and hands both to formatValue. Each expected text therefore covers the reads as well
 * as the formatting.
 */
#include "values.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "model.hpp"

namespace korvel {
namespace {

using test::Model;
using test::ModelElement;

TEST(TypeName, KnownAndUnknownTypes) {
  const char* names[] = {"NONE", "BOOL", "INT", "ENUM", "BYTES", "IEC958", "INT64", "TYPE_7"};
  for (std::uint32_t t = 0; t < 8; ++t) EXPECT_EQ(std::string_view(typeName(t)), names[t]) << t;
  EXPECT_EQ(std::string_view(typeName(9)), "TYPE_9");
  // The largest 32-bit number gives the longest name of an unknown type: 5 characters of prefix
  // and 10 digits.
  EXPECT_EQ(std::string_view(typeName(4294967295u)), "TYPE_4294967295");
}

TEST(ValueCapacity, SlotsOfTheValueArea) {
  // BYTES has one slot per byte of the 512-byte area, and INT64 has 512 / 8 = 64. Types without an
  // array of their own, such as 0, 5 and 7, count 128.
  std::uint32_t capacities[] = {128, 128, 128, 128, 512, 128, 64, 128};
  for (std::uint32_t t = 0; t < 8; ++t) EXPECT_EQ(valueCapacity(t), capacities[t]) << t;
}

// Renders the element as the program would read it from the model's card 0.
std::string rendered(Model& model, const ModelElement& e) {
  int fd = model.open("/dev/snd/controlC0", 0);
  Device device{model, fd};
  elemInfo info;
  elemValue value;
  // The value is read only once the info has been, and neither record is formatted unless both
  // reads succeed.
  bool read = getElemInfo(device, e.id, info) && getElemValue(device, e.id, value);
  EXPECT_TRUE(read);
  Buffer words;
  if (read) {
    elemInfo item;
    EXPECT_TRUE(formatValue(words, device, info, value, item));
  }
  return std::string(words.view());
}

TEST(FormatValue, OneWordPerSlot) {
  Model model;
  auto& card = model.card(0);
  struct Case {
    const char* what;
    // A reference, used only after the whole table is built, so the card must keep its elements in
    // place while more are added.
    const ModelElement& element;
    std::string words;
  } cases[] = {
      {"boolean", card.boolean("Headphone Switch", {1, 0}), "On Off"},
      {"boolean nonzero", card.boolean("Odd Switch", {-7}), "On"},
      {"integer", card.integer("Volume", {-5, 0, 2147483647}), "-5 0 2147483647"},
      {"bytes", card.bytes("Data", {1, 2, 255, 16}), "0x01 0x02 0xff 0x10"},
      {"integer64", card.integer64("Big", {-9223372036854775807 - 1, 9223372036854775807}),
       "-9223372036854775808 9223372036854775807"},
      {"enumerated", card.enumerated("Mode", {"Off", "Line In", ""}, {1, 0, 2}),
       "Line In Off 2"},  // an empty name shows the index
      {"enumerated past the last item", card.enumerated("Clamp", {"A", "B"}, {5}), "B"},
      {"iec958", card.add(SNDRV_CTL_ELEM_TYPE_IEC958, "IEC958 Playback", 1), "?"},
      {"none", card.add(SNDRV_CTL_ELEM_TYPE_NONE, "Nothing", 2), "? ?"},
      {"unknown type", card.add(9, "Future", 1), "?"},
      {"count 0", card.add(SNDRV_CTL_ELEM_TYPE_INTEGER, "Empty", 0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rendered(model, c.element), c.words) << c.what;
}

TEST(FormatValue, ShowsAtMostTheTypesCapacity) {
  Model model;
  auto& e = model.card(0).add(SNDRV_CTL_ELEM_TYPE_INTEGER, "Wide", 200);
  // The count of 200 exceeds the 128 slots there are, so only those are filled.
  for (int i = 0; i < 128; ++i) e.values.integer[i] = i % 10;
  std::string words = rendered(model, e);
  // 128 words have 127 spaces between them; the last two slots hold 126 % 10 = 6 and 127 % 10 = 7.
  EXPECT_EQ(std::count(words.begin(), words.end(), ' '), 127);
  EXPECT_EQ(words.substr(words.size() - 3), "6 7");
}

TEST(FormatValue, FailedItemNameFallsBackToTheIndex) {
  Model model;
  auto& e = model.card(0).enumerated("Source", {"Mic", "Line"}, {1, 0});
  // Only the name of item 1 fails, so the first slot shows its index while the second still shows
  // Mic.
  e.itemErrors[1] = EIO;
  EXPECT_EQ(rendered(model, e), "1 Mic");
}

}  // namespace
}  // namespace korvel
