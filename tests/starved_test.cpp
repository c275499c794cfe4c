// No pages can be mapped once the card is open, as under a tight address-space limit: a
// run whose messages fit the buffers' own bytes answers as it does with memory to spare;
// output that outgrows them ends the run with an error that still can be said, and every
// error keeps its whole text while the spare store holds it, and its start otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "buffer.hpp"
#include "commands.hpp"
#include "errnos.hpp"
#include "format.hpp"
#include "messages.hpp"
#include "model.hpp"
#include "result.hpp"

namespace korvel {
namespace {

using test::Model;
using test::Outcome;
using Card = test::ModelCard;

void* noPages(std::size_t) { return nullptr; }

class Starved final : public System {
 public:
  Model model;
  ~Starved() { Buffer::mapBytes = saved_; }

  int open(const char* path, int flags) override {
    Buffer::mapBytes = noPages;
    return model.open(path, flags);
  }
  int ioctl(int fd, unsigned long request, void* record) override {
    return model.ioctl(fd, request, record);
  }
  int close(int fd) override { return model.close(fd); }
  long write(int fd, const void* data, std::size_t size) override {
    return model.write(fd, data, size);
  }

 private:
  void* (*saved_)(std::size_t) = Buffer::mapBytes;
};

// A word longer than a buffer's own bytes, and an item name that, in eight slots, makes
// a line longer than them.
const std::string kLongWord(300, 'w');
const std::string kLongItem(60, 'l');

void setUpCard(Card& card) {
  card.integer("Volume", {80, 80});
  card.enumerated("Source", {"Mic", "Line"}, {1});
}
void setUpLonger(Card& card) {
  setUpCard(card);
  card.enumerated("Long", {kLongItem}, std::vector<std::uint32_t>(8, 0));
}

// No pages for a buffer while it lives.
class NoPages {
 public:
  NoPages() { Buffer::mapBytes = noPages; }
  ~NoPages() { Buffer::mapBytes = saved_; }

 private:
  void* (*saved_)(std::size_t) = Buffer::mapBytes;
};

// The longest error text that the spare store can take now: with no pages, an error
// text longer than its own bytes is made there or not at all.
std::size_t spareRoom() {
  std::size_t fits = 0, fails = std::size_t{1} << 20;
  while (fails - fits > 1) {
    std::size_t size = fits + (fails - fits) / 2;
    Buffer text = Buffer::forError();
    text.append(size, 'e');
    (text.failed() ? fails : fits) = size;
  }
  return fits;
}

// A buffer's own bytes hold exactly their size without a page; past them, an ordinary
// text fails and leaves the spare store to the errors, which take from it and give back.
TEST(Starved, BufferAtTheEdgeOfItsOwnBytes) {
  NoPages noMemory;
  const std::size_t spare = spareRoom();
  ASSERT_GT(spare, Buffer::kOwnBytes);
  for (std::size_t first : {Buffer::kOwnBytes, Buffer::kOwnBytes - 1, std::size_t{100}}) {
    Buffer text;
    text.append(std::string(first, 'a'));
    text.append(std::string(Buffer::kOwnBytes - first, 'b'));
    EXPECT_FALSE(text.failed()) << first;
    EXPECT_EQ(text.view().size(), Buffer::kOwnBytes) << first;
    text.append(1, 'c');
    EXPECT_TRUE(text.failed()) << first;
  }
  {
    Buffer text;
    text.append(std::string(Buffer::kOwnBytes + 1, 'o'));
    EXPECT_TRUE(text.failed());
    EXPECT_EQ(spareRoom(), spare) << "an ordinary text took the spare store";
  }
  {
    const std::string why(Buffer::kOwnBytes + 1, 'e');
    Buffer error = Buffer::forError();
    error.append(why);
    EXPECT_FALSE(error.failed());
    EXPECT_EQ(error.view(), why);
    EXPECT_LE(spareRoom(), spare - why.size());
  }
  EXPECT_EQ(spareRoom(), spare) << "an error text kept the spare store";
}

// An error text that the spare store's rest cannot hold whole is its start, as much of
// it as the rest holds, or its own bytes where they hold more: cut in its text, its
// padding, a percent sign or a number, whatever the rest's size. A text that lost bytes
// ends what is made of it.
constexpr Format kCutFormat = "[%-300s] %08d%% %s: %v\n";
TEST(Starved, AnErrorTextCutIsTheStartOfTheWholeOne) {
  const std::string name(280, 'n'), value(200, 'v');
  const Buffer why(errnoText(EIO));
  const std::string whole(format(kCutFormat, {name, 42, value, why}).view());
  Buffer lost("lost");
  lost.fail();
  for (const Buffer& text : {format(kCutFormat, {name, 42, lost, why}),
                             formatError(kCutFormat, {name, 42, lost, why})}) {
    EXPECT_EQ(text.view(), "[" + name + std::string(20, ' ') + "] 00000042% lost");
    EXPECT_TRUE(text.failed());
  }
  NoPages noMemory;
  const std::size_t spare = spareRoom();
  for (std::size_t rest = 0; rest + Buffer::kOwnBytes < spare; ++rest) {
    // The store's bytes below its rest taken by another text.
    Buffer taken = Buffer::forError();
    taken.append(spare - rest, 't');
    ASSERT_FALSE(taken.failed()) << rest;
    Buffer cut = formatError(kCutFormat, {name, 42, value, why});
    std::size_t room = std::max(rest, Buffer::kOwnBytes);
    EXPECT_EQ(cut.view(), whole.substr(0, room)) << "a rest of " << rest;
    EXPECT_EQ(cut.failed(), room < whole.size()) << "a rest of " << rest;
  }
  EXPECT_EQ(spareRoom(), spare) << "a cut text kept the spare store";
}

// The slots of an integer control whose values read as a text of exactly length bytes:
// nine-digit numbers after a first one of what is left, at most ten digits.
std::vector<long> slotsOfLength(std::size_t length) {
  std::vector<long> slots;
  for (; length > 10; length -= 10) slots.push_back(100000000);
  long first = 1;
  while (--length > 0) first *= 10;
  slots.insert(slots.begin(), first);
  return slots;
}

// A starved read whose line fills the buffer's own bytes exactly answers as with memory
// to spare; one byte more, and it fails with the error of standard output, as the spare
// store is the errors'. The line asks room for its format's fixed bytes and its texts.
TEST(Starved, ALineAtTheEdgeOfItsOwnBytes) {
  const std::string name = "Wide";
  const std::size_t fits = Buffer::kOwnBytes - msg::kValues.fixed() - name.size();
  for (std::size_t length : {fits, fits + 1}) {
    auto setUp = [&](Card& card) { card.integer(name, slotsOfLength(length)); };
    Model fed;
    setUp(fed.card(0));
    Outcome want = test::runKorvel(fed, {name});
    ASSERT_EQ(want.status, 0) << "values of " << length << " bytes";
    ASSERT_EQ(want.out.size(), name.size() + 2 + length + 1) << "values of " << length << " bytes";
    if (length > fits) want = {1, "", "Error: write stdout: cannot allocate memory\n"};
    Starved starved;
    setUp(starved.model.card(0));
    int status = test::runWith(starved, {name});
    EXPECT_EQ((Outcome{status, starved.model.out, starved.model.err}), want)
        << "values of " << length << " bytes";
  }
}

// The line that ends a run is made when no pages can be mapped, whole, from a lower
// layer's failure or from a line of the command layer's own, and keeps its text when
// moved: a short one in its own bytes, a long one in the spare store.
TEST(Starved, EndingsKeepTheirText) {
  void* (*saved)(std::size_t) = Buffer::mapBytes;
  Buffer::mapBytes = noPages;
  Ending failed = Failure{Request::ItemInfo, ENODEV, 3, 1};
  Ending own(msg::kSetFailed, {"Volume", "x", errnoText(EIO)});
  Ending moved = std::move(own);
  Ending longOwn(msg::kNameNotFound, {kLongWord});
  Ending longMoved = std::move(longOwn);
  Buffer::mapBytes = saved;
  const struct {
    const char* what;
    const Ending& ending;
    std::string want;
  } cases[] = {
      {"failure", failed, "Error: ELEM_INFO 3 item 1: no such device\n"},
      {"moved", moved, "Error setting control 'Volume' to 'x': input/output error\n"},
      {"long, moved", longMoved, "Error: control '" + kLongWord + "' not found\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ending.text(), c.want) << c.what;
}

struct Case {
  const char* what;
  std::vector<std::string> args;
  void (*setUp)(Card&);
};

// Every message of these runs fits a buffer's own bytes: starved, each answers exactly
// as it does with memory to spare.
TEST(Starved, RunsThatFitTheirBuffersNeedNoMemory) {
  const Case cases[] = {
      {"list", {}, [](Card&) {}},
      {"read", {"Volume"}, [](Card&) {}},
      {"write", {"Volume", "5"}, [](Card&) {}},
      {"dump", {"-e", "Source"}, [](Card&) {}},
      {"no such numid", {"9"}, [](Card&) {}},
      {"invalid integer", {"Volume", "x"}, [](Card&) {}},
      {"count fails", {}, [](Card& c) { c.listCountError = EIO; }},
      {"ids fail", {}, [](Card& c) { c.listIdsError = ENOTTY; }},
      {"gone at an item name", {"Source", "Line"}, [](Card& c) { c.goneAt = 4; }},
  };
  for (const Case& c : cases) {
    Model fed;
    setUpCard(fed.card(0));
    c.setUp(fed.card(0));
    Outcome want = test::runKorvel(fed, c.args);
    Starved starved;
    setUpCard(starved.model.card(0));
    c.setUp(starved.model.card(0));
    int status = test::runWith(starved, c.args);
    EXPECT_EQ((Outcome{status, starved.model.out, starved.model.err}), want) << c.what;
  }
}

// The cases run one after another in one process, over rounds whose texts would fill
// the spare store many times: an error's buffers must be given back, or the later runs
// would lose their texts.
TEST(Starved, LongerOutputFailsAndErrorsKeepTheirText) {
  const std::string kWriteStdout = "Error: write stdout: cannot allocate memory\n";
  const std::string pad(44 - 6, ' ');
  const std::string rows = "Number of controls: 3\n1   \tINT \t2 \tVolume" + pad +
                           "\t80 80\n2   \tENUM\t1 \tSource" + pad + "\tLine\n";
  const std::string dumped =
      "Control 'Long' (numid=3): ENUM, 1 items, 8 values\n  [0] " + kLongItem + "\n";
  struct Longer {
    Case run;
    Outcome want;
  } cases[] = {
      {{"list", {}, [](Card&) {}}, {1, rows, kWriteStdout}},
      {{"read", {"Long"}, [](Card&) {}}, {1, "", kWriteStdout}},
      {{"write", {"Long", "0"}, [](Card&) {}}, {1, "", kWriteStdout}},
      {{"dump", {"-e", "Long"}, [](Card&) {}}, {1, dumped, kWriteStdout}},
      {{"absurd count", {}, [](Card& c) { c.countShown = 0xFFFFFFFFu; }},
       {1, "", "Error: ELEM_LIST ids: cannot allocate memory\n"}},
      {{"long name", {kLongWord}, [](Card&) {}},
       {1, "", "Error: control '" + kLongWord + "' not found\n"}},
      // The inner error's text is quoted whole in the outer's: both in the spare store.
      {{"long value", {"Source", kLongWord}, [](Card&) {}},
       {1, "",
        "Error setting control 'Source' to '" + kLongWord + "': enum value '" + kLongWord +
            "' not found (items: 2)\n"}},
  };
  for (int round = 0; round < 16; ++round) {
    for (const Longer& c : cases) {
      Starved starved;
      setUpLonger(starved.model.card(0));
      c.run.setUp(starved.model.card(0));
      int status = test::runWith(starved, c.run.args);
      EXPECT_EQ((Outcome{status, starved.model.out, starved.model.err}), c.want)
          << "round " << round << " " << c.run.what;
    }
  }
}

// The lengths of a word at which a starved message changes its shape, each one: every
// length until the word alone outgrows the spare store, then each power of two and its
// neighbours, up to the longest word that Linux passes a program (MAX_ARG_STRLEN, 131072
// bytes with its NUL).
std::vector<std::size_t> wordLengths() {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 4096 + 128; ++n) lengths.push_back(n);
  for (std::size_t power = 8192; power <= 131072; power *= 2)
    for (std::size_t n : {power - 1, power, power + 1})
      if (n < 131072) lengths.push_back(n);
  return lengths;
}

// A failure always says why, whatever the length of the words that its message quotes:
// with no pages, the message is the one given with memory to spare, whole at least while
// the spare store holds twice its length (it and the shorter text that it quotes), else
// its start, cut after a whole code point, and a newline; the status is 1.
TEST(Starved, EveryFailureSaysWhyWhateverTheWordsLength) {
  const std::size_t spare = [] {
    NoPages noMemory;
    return spareRoom();
  }();
  const struct {
    const char* what;
    std::vector<std::string> before;  // the words before the long one
  } commands[] = {
      {"no such item", {"Source"}},
      {"invalid integer", {"Volume"}},
      {"no such control", {}},
  };
  // Words of one byte a character and of two, where a cut can fall inside one.
  const std::string fills[] = {"w", "\xC3\xBC"};
  for (const auto& command : commands)
    for (const std::string& fill : fills)
      for (std::size_t length : wordLengths()) {
        if (length % fill.size() != 0) continue;
        std::string word;
        while (word.size() < length) word += fill;
        std::vector<std::string> args = command.before;
        args.push_back(word);
        std::string label = std::string(command.what) + ", a word of " + std::to_string(length) +
                            " bytes of " + fill;
        Model fed;
        setUpCard(fed.card(0));
        const Outcome full = test::runKorvel(fed, args);
        ASSERT_EQ(full.status, 1) << label;
        ASSERT_EQ(full.out, "") << label;
        Starved starved;
        setUpCard(starved.model.card(0));
        int status = test::runWith(starved, args);
        const std::string& err = starved.model.err;
        EXPECT_EQ(status, 1) << label;
        EXPECT_EQ(starved.model.out, "") << label;
        ASSERT_FALSE(err.empty()) << label << ": nothing said";
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << label;
        EXPECT_EQ(err.back(), '\n') << label;
        const std::size_t kept = err.size() - 1;
        EXPECT_TRUE(full.err.compare(0, kept, err, 0, kept) == 0) << label << ": not its start";
        if (kept < full.err.size()) {
          EXPECT_NE(static_cast<unsigned char>(full.err[kept]) & 0xC0, 0x80)
              << label << ": cut inside a code point";
        }
        EXPECT_GE(err.size(), std::min(full.err.size(), Buffer::kOwnBytes)) << label;
        if (2 * full.err.size() <= spare) {
          EXPECT_EQ(err.size(), full.err.size()) << label << ": cut, though it fits";
        }
        if (HasFailure()) return;
      }
}

}  // namespace
}  // namespace korvel
