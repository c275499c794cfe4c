/*
 * Runs whole korvel command lines against a model sound card and compares exit status, standard
 * output and standard error with the expected outcome. The model also counts the list, info, read
 * and write requests and keeps the values sent, so the tests can check what was asked as well as
 * what was printed. Cases start from a newly built fixture, because a write changes the values
 * that a later run would show. The groups cover choosing a control, writing to it, and dumping an
 * enum's items.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format.hpp"
#include "model.hpp"

namespace korvel {
namespace {

using test::label;
using test::Model;
using test::ModelCard;
using test::Outcome;
using test::runKorvel;

// One card with an element of every kind the modes treat differently.
Model fixture() {
  // Elements are numbered from 1 in the order they are added, and the tests rely on these numbers
  // ("3" is Capture Source, "007" the first Master). A new element belongs at the end, or the
  // later numbers shift.
  Model model;
  ModelCard& card = model.card(0);
  card.boolean("Headphone Switch", {1, 0});                               // 1
  card.integer("Speaker Volume", {80, 80});                               // 2
  // The item named "1" sits at index 2, so the text "1" could mean two items. The write tests
  // expect the index to win, giving "On".
  card.enumerated("Capture Source", {"Off", "On", "1", "Line In"}, {0});  // 3
  card.bytes("Data", {1, 2, 3, 4});                                       // 4
  card.integer64("Position", {7});                                        // 5
  // A name made of digits that fit an id cannot be reached by name: "123" is taken as id 123,
  // which does not exist.
  card.boolean("123", {1});                                               // 6
  card.integer("Master", {10});                                           // 7
  card.integer("Master", {20}).id.Index = 1;                              // 8
  // The name is 2^32, one past the largest 32-bit id, so the same kind of text is looked up as a
  // name here.
  card.integer("4294967296", {42});                                       // 9
  card.integer("Read Only", {3}).writable = false;                        // 10
  card.integer("Zero", {});                                               // 11
  // Only the read fails, so selecting this element and writing to it still work.
  card.integer("Unreadable Later", {5}).readError = EIO;                  // 12
  // The values 3 and 2 choose "C" and the item with the empty name, which has to be shown some
  // other way than by its name.
  card.enumerated("Route", {"A", "Bad", "", "C"}, {3, 2});                // 13
  // This changes the element added last, so it must directly follow Route. The failing item 1 lies
  // before "" and "C", so a search by name has to go on past it.
  card.elements.back().itemErrors[1] = EIO;
  card.enumerated("Nothing", {}, {0});                                 // 14
  card.add(SNDRV_CTL_ELEM_TYPE_IEC958, "IEC958 Playback Default", 1);  // 15
  // Type 9 has no name in the program's output and is shown as TYPE_9, whereas IEC958 is named but
  // cannot be written.
  card.add(9, "Future", 1);                                            // 16
  return model;
}

// A text of digits that fits an id is tried only as an id, with leading zeros allowed; other texts
// must match a name exactly, in case and spaces. The two routes fail with different messages: by
// id the kernel's error text is added, by name it is not.
TEST(Select, NumericIdOrExactName) {
  const std::string enoent = "no such file or directory";
  struct Case {
    std::vector<std::string> args;
    Outcome want;
  } cases[] = {
      {{"1"}, {0, "Headphone Switch: On Off\n", ""}},
      {{"007"}, {0, "Master: 10\n", ""}},
      {{"Speaker Volume"}, {0, "Speaker Volume: 80 80\n", ""}},
      {{"Master"}, {0, "Master: 10\n", ""}},  // a later element of the name is never reached
      {{"8"}, {0, "Master: 20\n", ""}},
      {{"4294967296"}, {0, "4294967296: 42\n", ""}},  // too large for an id: a name
      {{"20000000000000000000"}, {1, "", "Error: control '20000000000000000000' not found\n"}},
      {{"Zero"}, {0, "Zero: \n", ""}},
      {{"0"}, {1, "", "Error: control 0 not found: " + enoent + "\n"}},
      {{"999"}, {1, "", "Error: control 999 not found: " + enoent + "\n"}},
      {{"4294967295"}, {1, "", "Error: control 4294967295 not found: " + enoent + "\n"}},
      {{"123"}, {1, "", "Error: control 123 not found: " + enoent + "\n"}},
      {{"speaker volume"}, {1, "", "Error: control 'speaker volume' not found\n"}},
      {{"Speaker Volume "}, {1, "", "Error: control 'Speaker Volume ' not found\n"}},
      {{""}, {1, "", "Error: control '' not found\n"}},
      {{"-e", "999"}, {1, "", "Error: control 999 not found: " + enoent + "\n"}},
      {{"Nope", "5"}, {1, "", "Error: control 'Nope' not found\n"}},
      {{"Unreadable Later"}, {1, "", "Error reading control: input/output error\n"}},
  };
  for (const Case& c : cases) {
    Model model = fixture();
    EXPECT_EQ(runKorvel(model, c.args), c.want) << label(c.args);
    // This holds for {"Nope", "5"} too, which carries a value: the selection fails before the
    // value is looked at.
    EXPECT_EQ(model.requests.write, 0) << label(c.args);
  }
}

// Counting, listing, describing the match and finding no elements at all give the same message,
// without the error's own text. ENODEV is the exception, which the tests for a vanished card
// cover.
TEST(Select, NameSearchFailuresReadAsNotFound) {
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the
  // lambdas have different types and the braced list has no single element type to loop over.
  for (auto breakIt :
       {+[](ModelCard& c) { c.listCountError = EIO; }, +[](ModelCard& c) { c.listIdsError = EIO; },
        +[](ModelCard& c) { c.elements[1].infoError = EBUSY; },
        +[](ModelCard& c) { c.elements.clear(); }}) {
    Model model = fixture();
    breakIt(model.card(0));
    EXPECT_EQ(runKorvel(model, {"Speaker Volume"}),
              (Outcome{1, "", "Error: control 'Speaker Volume' not found\n"}));
  }
}

TEST(Select, ByNumberTheKernelsNameIsShown) {
  Model model;
  // The number is overwritten with 40 while the element is the only one on the card, so a lookup
  // by position would miss it. The name printed has to come from the kernel's answer, since the
  // argument holds only "40".
  model.card(0).integer("Kernel Name", {1}).id.Numid = 40;
  EXPECT_EQ(runKorvel(model, {"40"}), (Outcome{0, "Kernel Name: 1\n", ""}));
}

// A read makes only the requests it needs; a numeric id needs no listing.
TEST(Select, RequestCounts) {
  Model model = fixture();
  ASSERT_EQ(runKorvel(model, {"3"}).status, 0);
  EXPECT_EQ(model.requests.list, 0);
  EXPECT_EQ(model.requests.info, 1 + 1);  // selection, the slot's item name
  EXPECT_EQ(model.requests.read, 1);

  // By name, the listing costs two requests, one for the count and one for the identities. The
  // identities already hold the names, so the info count stays the same as by number instead of
  // growing with the elements searched.
  Model byName = fixture();
  ASSERT_EQ(runKorvel(byName, {"Capture Source"}).status, 0);
  EXPECT_EQ(byName.requests.list, 2);
  EXPECT_EQ(byName.requests.info, 1 + 1);
  EXPECT_EQ(byName.requests.read, 1);
}

// One value text fills all slots of the element, so "80" on the two-slot Speaker Volume sends {80,
// 80}, and a further argument is ignored. For a switch, "on", "1" and "true" in any case mean on,
// and the other texts tried, even "yes" and "01", mean off rather than an error.
TEST(Write, ValueTextsPerType) {
  const std::string lmax = std::to_string(LONG_MAX), lmin = std::to_string(LONG_MIN);
  // These are the first values outside a long on either side, LONG_MAX + 1 and LONG_MIN - 1,
  // written as text because a long cannot hold them.
  const std::string past = sizeof(long) == 4 ? "2147483648" : "9223372036854775808";
  const std::string below = sizeof(long) == 4 ? "-2147483649" : "-9223372036854775809";
  // 2^32 + 1 must not land as 1 where a long has 32 bits.
  const Outcome wrapped = sizeof(long) == 4
                              ? Outcome{1, "",
                                        "Error setting control 'Speaker Volume' to '4294967297': "
                                        "invalid integer: 4294967297\n"}
                              : Outcome{0, "Speaker Volume: 4294967297 4294967297\n", ""};
  // Where a long has 32 bits the text is refused, so the list is empty and the slot check below is
  // skipped.
  const std::vector<long> wrappedSlots =
      sizeof(long) == 4 ? std::vector<long>{}
                        : std::vector<long>(2, static_cast<long>(4294967297LL));
  auto refused = [](const std::string& control, const std::string& value, const std::string& why) {
    return Outcome{1, "",
                   "Error setting control '" + control + "' to '" + value + "': " + why + "\n"};
  };
  struct Case {
    std::vector<std::string> args;
    Outcome want;
    std::vector<long> slots;  // what the one write sent; none when nothing was sent
  } cases[] = {
      {{"Headphone Switch", "ON"}, {0, "Headphone Switch: On On\n", ""}, {1, 1}},
      {{"Headphone Switch", "1"}, {0, "Headphone Switch: On On\n", ""}, {1, 1}},
      {{"Headphone Switch", "tRuE"}, {0, "Headphone Switch: On On\n", ""}, {1, 1}},
      {{"Headphone Switch", "off"}, {0, "Headphone Switch: Off Off\n", ""}, {0, 0}},
      {{"Headphone Switch", "0"}, {0, "Headphone Switch: Off Off\n", ""}, {0, 0}},
      {{"Headphone Switch", "yes"}, {0, "Headphone Switch: Off Off\n", ""}, {0, 0}},
      {{"Headphone Switch", "01"}, {0, "Headphone Switch: Off Off\n", ""}, {0, 0}},
      {{"Headphone Switch", ""}, {0, "Headphone Switch: Off Off\n", ""}, {0, 0}},
      {{"Speaker Volume", "80"}, {0, "Speaker Volume: 80 80\n", ""}, {80, 80}},
      {{"Speaker Volume", "+12"}, {0, "Speaker Volume: 12 12\n", ""}, {12, 12}},
      {{"Speaker Volume", "-1"}, {0, "Speaker Volume: -1 -1\n", ""}, {-1, -1}},
      {{"Speaker Volume", lmax},
       {0, "Speaker Volume: " + lmax + " " + lmax + "\n", ""},
       {LONG_MAX, LONG_MAX}},
      {{"Speaker Volume", lmin},
       {0, "Speaker Volume: " + lmin + " " + lmin + "\n", ""},
       {LONG_MIN, LONG_MIN}},
      {{"Speaker Volume", past}, refused("Speaker Volume", past, "invalid integer: " + past), {}},
      {{"Speaker Volume", "4294967297"}, wrapped, wrappedSlots},
      {{"Speaker Volume", below},
       refused("Speaker Volume", below, "invalid integer: " + below),
       {}},
      {{"Speaker Volume", "12abc"},
       refused("Speaker Volume", "12abc", "invalid integer: 12abc"),
       {}},
      {{"Speaker Volume", ""}, refused("Speaker Volume", "", "invalid integer: "), {}},
      {{"Speaker Volume", " 5"}, refused("Speaker Volume", " 5", "invalid integer:  5"), {}},
      {{"002", "x"}, refused("002", "x", "invalid integer: x"), {}},
      {{"Speaker Volume", "7", "9"}, {0, "Speaker Volume: 7 7\n", ""}, {7, 7}},
      {{"Capture Source", "on"}, {0, "Capture Source: On\n", ""}, {1}},
      {{"Capture Source", "1"}, {0, "Capture Source: On\n", ""}, {1}},  // a number is an index
      {{"Capture Source", "LINE in"}, {0, "Capture Source: Line In\n", ""}, {3}},
      {{"Capture Source", "+1"},
       refused("Capture Source", "+1", "enum value '+1' not found (items: 4)"),
       {}},
      {{"Capture Source", "4294967296"},
       refused("Capture Source", "4294967296", "enum value '4294967296' not found (items: 4)"),
       {}},
      {{"Capture Source", ""},
       refused("Capture Source", "", "enum value '' not found (items: 4)"),
       {}},
      {{"Capture Source", "7"}, refused("Capture Source", "7", "invalid argument"), {}},
      {{"Route", ""}, {0, "Route: 2 2\n", ""}, {2, 2}},  // the first empty name that answers
      {{"Route", "bad"}, refused("Route", "bad", "enum value 'bad' not found (items: 4)"), {}},
      {{"Route", "c"}, {0, "Route: C C\n", ""}, {3, 3}},
      {{"Nothing", "x"}, refused("Nothing", "x", "enum value 'x' not found (items: 0)"), {}},
      {{"Position", "5"}, refused("Position", "5", "unsupported type: INT64"), {}},
      {{"Data", "1"}, refused("Data", "1", "unsupported type: BYTES"), {}},
      {{"IEC958 Playback Default", "1"},
       refused("IEC958 Playback Default", "1", "unsupported type: IEC958"),
       {}},
      {{"Future", "1"}, refused("Future", "1", "unsupported type: TYPE_9"), {}},
      {{"Read Only", "5"}, refused("Read Only", "5", "operation not permitted"), {}},
      {{"Zero", "5"}, {0, "Zero: \n", ""}, {}},
      {{"Unreadable Later", "6"}, {0, "", ""}, {6}},  // the write stands; no echo
  };
  for (const Case& c : cases) {
    Model model = fixture();
    EXPECT_EQ(runKorvel(model, c.args), c.want) << label(c.args);
    // An empty list skips the check; it does not prove that no request was made. "Capture Source"
    // with "7" has no slots listed, yet it does reach the device, as the request counts in
    // WhatReachesTheDevice show.
    if (c.slots.empty()) continue;
    // This must stop the test on failure, because the next line indexes the first entry.
    ASSERT_EQ(model.sent.size(), 1u) << label(c.args);
    const elemValue& sent = model.sent[0];
    // The layout is chosen by the control's name in the arguments. A new enum row with slots must
    // use one of these two names or be added here, or its indexes would be read as longs.
    bool enumerated = c.args[0] == "Capture Source" || c.args[0] == "Route";
    // The whole array is checked, not just the element's own slots: after "Capture Source" "on",
    // slot 0 must be 1 and the other 127 must be 0.
    for (std::size_t i = 0; i < 128; ++i) {
      long want = i < c.slots.size() ? c.slots[i] : 0;
      // Enum indexes are stored as 32-bit items, so where a long has 64 bits, slot i lies at a
      // different offset than it does for integers.
      long got = enumerated ? static_cast<long>(sent.value.enumerated[i]) : getLong(sent, i);
      EXPECT_EQ(got, want) << label(c.args) << " slot " << i;
    }
  }
}

// An integer's text at and past each bound that a reader holds, with and without a sign:
// a slot takes what fits a long of this ABI, and a text past 64 bits is refused on every
// ABI, however its digits would wrap.
TEST(Write, IntegerTextsAtEveryBound) {
  // Wrapping is what the largest texts probe: 20000000000000000000 modulo 2^64 is
  // 1553255926290448384, a harmless-looking positive value, and 18446744073709551616 wraps to 0.
  // Both must be refused, not written.
  struct Case {
    const char* text;
    const char* lp64;   // the value echoed where a long has 64 bits; refused where null
    const char* ilp32;  // and where it has 32
  } cases[] = {
      {"2147483647", "2147483647", "2147483647"},
      {"+2147483647", "2147483647", "2147483647"},
      {"2147483648", "2147483648", nullptr},
      {"-2147483648", "-2147483648", "-2147483648"},
      {"-2147483649", "-2147483649", nullptr},
      {"4294967295", "4294967295", nullptr},
      {"4294967296", "4294967296", nullptr},
      {"-4294967296", "-4294967296", nullptr},
      {"9223372036854775807", "9223372036854775807", nullptr},
      {"+9223372036854775807", "9223372036854775807", nullptr},
      {"9223372036854775808", nullptr, nullptr},
      {"-9223372036854775808", "-9223372036854775808", nullptr},
      {"-9223372036854775809", nullptr, nullptr},
      {"18446744073709551615", nullptr, nullptr},
      {"18446744073709551616", nullptr, nullptr},
      {"-18446744073709551616", nullptr, nullptr},
      {"20000000000000000000", nullptr, nullptr},
      {"+20000000000000000000", nullptr, nullptr},
      {"-20000000000000000000", nullptr, nullptr},
      {"100000000000000000000000", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // A null pointer stands for a refusal on this ABI. For "2147483648" that means an echo with
    // 64-bit longs and an error with 32-bit ones.
    const char* echoed = sizeof(long) == 8 ? c.lp64 : c.ilp32;
    Model model = fixture();
    // Only the chosen branch is evaluated, so no string is built from a null pointer. The echo
    // shows the parsed number, so a leading plus is gone, while the error repeats the text as
    // typed.
    Outcome want =
        echoed ? Outcome{0, "Speaker Volume: " + std::string(echoed) + " " + echoed + "\n", ""}
               : Outcome{1, "",
                         "Error setting control 'Speaker Volume' to '" + std::string(c.text) +
                             "': invalid integer: " + c.text + "\n"};
    EXPECT_EQ(runKorvel(model, {"Speaker Volume", c.text}), want) << c.text;
    EXPECT_EQ(model.requests.write, echoed ? 1 : 0) << c.text;
  }
}

// Refused texts send nothing; a failed write request is the last request.
TEST(Write, WhatReachesTheDevice) {
  // The counts show who refuses. Bad integers, unknown item names and unsupported types are
  // stopped before any write. Index 7 of a four-item enum and a read-only element are sent and
  // refused by the device, so no read-back follows. An element without values is still written and
  // read back.
  struct Case {
    std::vector<std::string> args;
    int writes, reads;
  } cases[] = {
      {{"Speaker Volume", "12abc"}, 0, 0},
      {{"Capture Source", "nope"}, 0, 0},
      {{"Data", "1"}, 0, 0},
      {{"Capture Source", "7"}, 1, 0},
      {{"Read Only", "5"}, 1, 0},
      {{"Zero", "5"}, 1, 1},
  };
  for (const Case& c : cases) {
    Model model = fixture();
    (void)runKorvel(model, c.args);
    EXPECT_EQ(model.requests.write, c.writes) << label(c.args);
    EXPECT_EQ(model.requests.read, c.reads) << label(c.args);
  }
  // The element has no slots, so the 5 must not show up anywhere in the bytes that were sent.
  Model zero = fixture();
  (void)runKorvel(zero, {"Zero", "5"});
  ASSERT_EQ(zero.sent.size(), 1u);
  const auto& area = zero.sent[0].value.bytes;
  EXPECT_TRUE(
      std::all_of(std::begin(area), std::end(area), [](unsigned char b) { return b == 0; }));
}

// Another process's claim (ELEM_LOCK) refuses writes to that element alone, from any
// other descriptor, until it closes its own.
TEST(Write, ElementClaimedByAnotherProcess) {
  Model model = fixture();
  int holder = model.open("/dev/snd/controlC0", O_RDWR);
  auto id = zeroed<elemID>();
  // The number alone identifies the element to lock, here Speaker Volume; the other fields stay
  // zero.
  id.Numid = 2;
  ASSERT_EQ(model.ioctl(holder, test::kElemLock, &id), 0);
  // A second claim gets EBUSY, while a write to the claimed element gets EPERM, as the message
  // below shows.
  EXPECT_EQ(model.ioctl(model.open("/dev/snd/controlC0", O_RDWR), test::kElemLock, &id), -EBUSY);
  EXPECT_EQ(runKorvel(model, {"Speaker Volume", "70"}),
            (Outcome{1, "",
                     "Error setting control 'Speaker Volume' to '70': operation not permitted\n"}));
  // The claim blocks writing only; reading the same element still succeeds.
  EXPECT_EQ(runKorvel(model, {"Speaker Volume"}).status, 0);
  EXPECT_EQ(model.close(holder), 0);
  // The runs above left their output in the model, so it is emptied before the next outcome is
  // compared in full.
  model.out.clear();
  model.err.clear();
  EXPECT_EQ(runKorvel(model, {"Speaker Volume", "70"}),
            (Outcome{0, "Speaker Volume: 70 70\n", ""}));
}

// Item names are asked only for a text that is no number, all before the write.
TEST(Write, EnumRequestCounts) {
  Model byIndex = fixture();
  ASSERT_EQ(runKorvel(byIndex, {"3", "1"}).status, 0);
  EXPECT_EQ(byIndex.requests.info, 1 + 1);  // selection, the echo's item name

  // The search stops at the first match: "on" is item 1, so items 0 and 1 are asked for and items
  // 2 and 3 are not.
  Model byName = fixture();
  ASSERT_EQ(runKorvel(byName, {"3", "on"}).status, 0);
  EXPECT_EQ(byName.requests.info, 1 + 2 + 1);  // selection, Off and On, the echo

  Model noItems = fixture();
  ASSERT_EQ(runKorvel(noItems, {"Nothing", "x"}).status, 1);
  EXPECT_EQ(noItems.requests.info, 1);
}

// The raw view of the 96 bytes that hold words, each in the machine's own byte order,
// then zeros.
std::string hexLines(std::vector<std::uint32_t> words) {
  // The buffer holds 24 words; a longer list would make the copy below run past its end.
  std::vector<unsigned char> bytes(96);
  std::memcpy(bytes.data(), words.data(), 4 * words.size());
  std::string s;
  for (int p = 0; p < 96; ++p) {
    // A new row starts every 16 bytes, with its offset in front: six rows, from [  0] to [ 80].
    if (p % 16 == 0) s += format("\n    [%3d] ", {p});
    s += format("%02x ", {bytes[p]});
  }
  return s + "\n";
}

// A failing item is reported in its own line and the dump goes on. An empty name is followed by
// the raw bytes of the answer. Among the current values, one without a usable name is shown as its
// index, so Route's values 3 and 2 read "C 2", and the 0 of Nothing, which has no items, reads
// "0".
TEST(EnumDump, ItemsAndCurrentValue) {
  struct Case {
    std::vector<std::string> args;
    Outcome want;
  } cases[] = {
      {{"-e", "Capture Source"},
       {0,
        "Control 'Capture Source' (numid=3): ENUM, 4 items, 1 values\n"
        "  [0] Off\n  [1] On\n  [2] 1\n  [3] Line In\n"
        "Current value: Off\n",
        ""}},
      {{"3", "-e", "On"},  // by number; a value text is ignored
       {0,
        "Control 'Capture Source' (numid=3): ENUM, 4 items, 1 values\n"
        "  [0] Off\n  [1] On\n  [2] 1\n  [3] Line In\n"
        "Current value: Off\n",
        ""}},
      {{"-e", "Route"},
       {0,
        "Control 'Route' (numid=13): ENUM, 4 items, 2 values\n"
        "  [0] A\n"
        "  [1] error: input/output error\n"
        "  [2] (empty name) hex[0:96]:" +
            hexLines({4, 2}) +  // the items, then the one asked for
            "  [3] C\n"
            "Current value: C 2\n",
        ""}},
      {{"-e", "Nothing"},
       {0, "Control 'Nothing' (numid=14): ENUM, 0 items, 1 values\nCurrent value: 0\n", ""}},
      {{"-e", "Headphone Switch"},
       {1, "", "Error: control 'Headphone Switch' is BOOL, not ENUM\n"}},
      {{"-e", "Future"}, {1, "", "Error: control 'Future' is TYPE_9, not ENUM\n"}},
      {{"-e", "Nope"}, {1, "", "Error: control 'Nope' not found\n"}},
  };
  for (const Case& c : cases) {
    Model model = fixture();
    EXPECT_EQ(runKorvel(model, c.args), c.want) << label(c.args);
    EXPECT_EQ(model.requests.write, 0) << label(c.args);
  }
}

TEST(EnumDump, FullLengthNamesAndAFailedValueRead) {
  Model model;
  // 64 characters fill the kernel's name field completely and leave no room for a terminating
  // zero, so the name's length has to be bounded by the field.
  const std::string long64(64, 'L');
  auto& e = model.card(0).enumerated("Wide", {long64, "x"}, {1});
  // The failure comes after the items are printed. The dump then just lacks its "Current value"
  // line, and the run still succeeds with nothing on standard error.
  e.readError = EIO;
  EXPECT_EQ(
      runKorvel(model, {"-e", "Wide"}),
      (Outcome{0,
               "Control 'Wide' (numid=1): ENUM, 2 items, 1 values\n  [0] " + long64 + "\n  [1] x\n",
               ""}));
  // The header and the two items are three lines, and each goes out in one write.
  EXPECT_EQ(model.outWrites, 3);
}

}  // namespace
}  // namespace korvel
