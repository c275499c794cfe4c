/*
 * Runs the whole program against a modelled sound card and compares exit status, standard output
 * and standard error with exact expected text. The first test checks command-line parsing alone.
 * The others add elements to a Model's cards, arrange failures through fields such as readError or
 * stdoutErrorAt, run the program and compare the Outcome, sometimes with the model's counts of
 * requests, writes and closes. Output and counts add up in a model from one run to the next, so
 * each run here starts from a fresh one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "commands.hpp"
#include "format.hpp"
#include "model.hpp"

namespace korvel {
namespace {

using test::Model;
using test::Outcome;
using test::runKorvel;

// Options are recognised anywhere among the words, and a -D without a usable number after it
// becomes an ordinary word. 2147483648 is one past the range of int, so that case keeps card 0 and
// yields "-D" and the number as control and value. Positional words after the second are dropped,
// as "y" is in the -e Mode case.
TEST(CommandLine, Parsing) {
  struct Case {
    std::vector<const char*> words;
    // The last accepted -D decides, and 0 is expected where none was accepted. The lowest int is
    // spelled -2147483647 - 1 because 2147483648 on its own does not fit an int.
    int card;
    bool enumDump;
    std::vector<std::string_view> positional;  // the control and the value, where given
  } cases[] = {
      {{}, 0, false, {}},
      {{"-e"}, 0, true, {}},
      {{"-D", "1"}, 1, false, {}},
      {{"-D", "1", "-D", "2"}, 2, false, {}},
      {{"-D", "+3", "Master"}, 3, false, {"Master"}},
      {{"-D", "-1"}, -1, false, {}},
      {{"Master", "-D", "1", "80"}, 1, false, {"Master", "80"}},
      {{"-D", "x", "Master"}, 0, false, {"-D", "x"}},
      {{"Master", "-D"}, 0, false, {"Master", "-D"}},
      {{"-D5"}, 0, false, {"-D5"}},
      {{"-D", "2147483647"}, 2147483647, false, {}},
      {{"-D", "2147483648"}, 0, false, {"-D", "2147483648"}},
      {{"-D", "-2147483648"}, -2147483647 - 1, false, {}},
      {{"-D", "-2147483649"}, 0, false, {"-D", "-2147483649"}},
      {{"-D", "20000000000000000000"}, 0, false, {"-D", "20000000000000000000"}},
      {{"-D", "-D", "1"}, 1, false, {"-D"}},  // the second -D takes the number
      {{"-e", "Mode", "-e", "x", "y"}, 0, true, {"Mode", "x"}},
      {{"-D", "-e"}, 0, true, {"-D"}},  // -e is not a number, so it stays an option
      {{"--", "-E", "-"}, 0, false, {"--", "-E"}},
  };
  for (const Case& c : cases) {
    CommandLine line = parseCommandLine(c.words);
    std::string words;
    for (auto w : c.words) words += std::string(w) + " ";
    EXPECT_EQ(line.card, c.card) << words;
    EXPECT_EQ(line.enumDump, c.enumDump) << words;
    // Putting both optionals into one list lets a single comparison check presence and text: no
    // control gives an empty list, a control alone gives one entry.
    std::vector<std::string_view> positional;
    if (line.control) positional.push_back(*line.control);
    if (line.value) positional.push_back(*line.value);
    EXPECT_EQ(positional, c.positional) << words;
  }
}

// Three cards told apart by their one element.
Model threeCards() {
  Model model;
  // The values differ as well as the names (On, 11, 22), so output taken from the wrong card
  // cannot match.
  model.card(0).boolean("Card0 Switch", {1});
  model.card(1).integer("Card1 Volume", {11});
  model.card(2).integer("Card2 Volume", {22});
  return model;
}

// Builds one expected listing row. The widths are minimums, so a longer type or name pushes the
// rest along instead of being cut. The Listing tests spell their rows out as literal text and so
// check the padding without relying on this helper.
std::string row(int numid, const std::string& type, int count, const std::string& name,
                const std::string& values) {
  // The text is copied into an owned string while the temporary that format returns is still
  // alive; a returned view would outlast it.
  return std::string(
      format("%-4d\t%-4s\t%-2d\t%-44s\t%s\n", {numid, type, count, name, values}).view());
}

// Carries the parsing rules through to what the user sees. "-D x" turns -D into a control name, so
// the lookup fails, while "-D -1" is a valid number and fails only when the device is opened.
TEST(Program, CommandLinesChooseTheCardAndMode) {
  // This text is expected both for no arguments and for a lone -e: without a control to dump, -e
  // lists the card.
  const std::string card0 = "Number of controls: 1\n" + row(1, "BOOL", 1, "Card0 Switch", "On");
  const std::string card2 = "Number of controls: 1\n" + row(1, "INT", 1, "Card2 Volume", "22");
  struct Case {
    std::vector<std::string> args;
    Outcome want;
  } cases[] = {
      {{}, {0, card0, ""}},
      {{"-e"}, {0, card0, ""}},
      {{"-D", "1", "-D", "2"}, {0, card2, ""}},
      {{"-D", "1", "Card1 Volume"}, {0, "Card1 Volume: 11\n", ""}},
      {{"-D", "x", "Card0 Switch"}, {1, "", "Error: control '-D' not found\n"}},
      {{"-D5"}, {1, "", "Error: control '-D5' not found\n"}},
      {{"Card0 Switch", "-D"}, {0, "Card0 Switch: Off\n", ""}},  // -D is the value text
      {{"-D", "3"}, {1, "", "Error: open /dev/snd/controlC3: no such file or directory\n"}},
      {{"-D", "-1"}, {1, "", "Error: open /dev/snd/controlC-1: no such file or directory\n"}},
  };
  for (const Case& c : cases) {
    // The case that passes "-D" as a value switches Card0 Switch off, so a shared model would
    // change the result of later cases.
    Model model = threeCards();
    EXPECT_EQ(runKorvel(model, c.args), c.want) << test::label(c.args);
  }
}

// A process can be started with no arguments at all, not even its own name. runWith puts a program
// name first, so run is called directly here to prove that it does not touch a null argv.
TEST(Program, EmptyArgumentVectorListsCardZero) {
  Model model = threeCards();
  EXPECT_EQ(korvel::run(model, 0, nullptr), 0);
  EXPECT_EQ(model.out, "Number of controls: 1\n" + row(1, "BOOL", 1, "Card0 Switch", "On"));
}

TEST(Program, OpenIsRefused) {
  Model model;
  // The model returns openError before it looks at the node's permission bits, so neither the mode
  // nor the user matters here.
  model.card(0).openError = EACCES;
  EXPECT_EQ(runKorvel(model, {}),
            (Outcome{1, "", "Error: open /dev/snd/controlC0: permission denied\n"}));
}

// Rows follow the order in which the card answers its identities, not the numbers: 12 stands
// between 1 and 3. An unknown type 9 is shown by number with "?" as its value, and an element with
// no slots ends in an empty column.
TEST(Listing, RowsInTheKernelsOrder) {
  Model model;
  auto& card = model.card(0);
  card.boolean("Headphone Switch", {1, 0});
  // add has already numbered this element 2 by its position; changing it afterwards leaves the
  // next element at 3.
  card.integer("Speaker Volume", {80, 80}).id.Numid = 12;
  card.enumerated("Capture Source", {"Mic", "Line"}, {1});
  card.bytes("Data", {1, 2, 255, 16});
  card.add(SNDRV_CTL_ELEM_TYPE_IEC958, "IEC958 Playback Default", 1);
  card.integer64("Position", {-3});
  card.add(9, "Future", 1);
  card.add(SNDRV_CTL_ELEM_TYPE_INTEGER, "Empty", 0);
  Outcome want{
      0,
      "Number of controls: 8\n"
      "1   \tBOOL\t2 \tHeadphone Switch                            \tOn Off\n"
      "12  \tINT \t2 \tSpeaker Volume                              \t80 80\n"
      "3   \tENUM\t1 \tCapture Source                              \tLine\n"
      "4   \tBYTES\t4 \tData                                        \t0x01 0x02 0xff 0x10\n"
      "5   \tIEC958\t1 \tIEC958 Playback Default                     \t?\n"
      "6   \tINT64\t1 \tPosition                                    \t-3\n"
      "7   \tTYPE_9\t1 \tFuture                                      \t?\n"
      "8   \tINT \t0 \tEmpty                                       \t\n",
      ""};
  EXPECT_EQ(runKorvel(model, {}), want);
}

// Padding fills the name to 44 code points: 12 leave 32 spaces, 11 leave 33, and a name of 44 gets
// none. Counting bytes would give the first name only 29.
TEST(Listing, NamesArePaddedByCodePointsAndNeverCut) {
  Model model;
  auto& card = model.card(0);
  card.boolean("Lautst\xc3\xa4rke \xe2\x82\xac", {1});  // 12 code points in 15 bytes
  card.boolean("Bad \xff\xfe byte", {0});               // 11, each invalid byte one
  card.boolean(std::string(44, 'N'), {1});              // all 44 bytes, no NUL
  // Raising count after creation gives 100 slots with only the first one set, so 99 zeros follow
  // the value. The count also overflows its two-column field and must not be cut.
  card.integer("Wide", {1234567}).count = 100;
  std::string zeros;
  for (int i = 0; i < 99; ++i) zeros += " 0";
  Outcome want{0,
               "Number of controls: 4\n"
               "1   \tBOOL\t1 \tLautst\xc3\xa4rke \xe2\x82\xac" +
                   std::string(32, ' ') +
                   "\tOn\n"
                   "2   \tBOOL\t1 \tBad \xff\xfe byte" +
                   std::string(33, ' ') +
                   "\tOff\n"
                   "3   \tBOOL\t1 \t" +
                   std::string(44, 'N') +
                   "\tOn\n"
                   "4   \tINT \t100\tWide" +
                   std::string(40, ' ') + "\t1234567" + zeros + "\n",
               ""};
  EXPECT_EQ(runKorvel(model, {}), want);
}

// An element whose info fails gets a message instead of a row, while one whose read fails keeps
// its row with a placeholder. The header still says 5, and the status stays 0.
TEST(Listing, PerElementFailuresKeepTheListingGoing) {
  Model model;
  auto& card = model.card(0);
  card.boolean("First", {1});
  card.boolean("Broken Info", {1}).infoError = EIO;
  // The model answers EPERM to a read of this element; the row looks the same as for the EBUSY
  // below, since the cause is not shown.
  card.boolean("Write Only", {1}).readable = false;
  card.boolean("Broken Read", {1}).readError = EBUSY;
  card.boolean("Last", {0});
  EXPECT_EQ(runKorvel(model, {}),
            (Outcome{0,
                     "Number of controls: 5\n"
                     "1   \tBOOL\t1 \tFirst                                       \tOn\n"
                     "3   \tBOOL\t1 \tWrite Only                                  \t(read error)\n"
                     "4   \tBOOL\t1 \tBroken Read                                 \t(read error)\n"
                     "5   \tBOOL\t1 \tLast                                        \tOff\n",
                     "  2: error getting info: input/output error\n"}));
  // Messages reach the streams in program order.
  EXPECT_EQ(model.both.find("  2: error"), model.out.find("3   \t"));
}

// Covers the listing as a whole, which is asked for in two steps: the count, then the identities.
// A count of 0 ends with "No mixer controls found", but a count of 1 followed by no identities
// prints a header with 0. The header therefore shows how many identities arrived: 1 in the last
// case, although 3 were announced.
TEST(Listing, CardLevelResults) {
  struct Case {
    const char* what;
    void (*setUp)(test::ModelCard&);
    Outcome want;
  } cases[] = {
      {"no elements", [](test::ModelCard&) {}, {0, "No mixer controls found\n", ""}},
      {"count fails",
       [](test::ModelCard& c) {
         c.boolean("A", {1});
         c.listCountError = EIO;
       },
       {1, "", "Error: ELEM_LIST count: input/output error\n"}},
      {"ids fail",
       [](test::ModelCard& c) {
         c.boolean("A", {1});
         c.listIdsError = ENOTTY;
       },
       {1, "", "Error: ELEM_LIST ids: inappropriate ioctl for device\n"}},
      {"absurd count",
       [](test::ModelCard& c) { c.countShown = 4000000000u; },
       {1, "", "Error: ELEM_LIST ids: cannot allocate memory\n"}},
      {"no identities answered",
       [](test::ModelCard& c) {
         c.boolean("A", {1});
         c.idsAnswered = 0;
       },
       {0, "Number of controls: 0\n", ""}},
      {"fewer identities than counted",
       [](test::ModelCard& c) {
         c.boolean("A", {1});
         c.countShown = 3;
       },
       {0, "Number of controls: 1\n1   \tBOOL\t1 \tA" + std::string(43, ' ') + "\tOn\n", ""}},
  };
  for (const Case& c : cases) {
    Model model;
    c.setUp(model.card(0));
    EXPECT_EQ(runKorvel(model, {}), c.want) << c.what;
  }
}

// 2 + 2N + E requests for N elements with E enumerated slots, one write per message.
TEST(Listing, RequestsAndWrites) {
  Model model;
  auto& card = model.card(0);
  card.boolean("A", {1, 1});
  card.enumerated("B", {"x", "y"}, {0, 1, 1});
  card.integer("C", {3});
  ASSERT_EQ(runKorvel(model, {}).status, 0);
  EXPECT_EQ(model.requests.list, 2);
  // This comes to 11: two list requests, an info and a read for each of the three elements, and
  // one more info for each slot of B. Item 1 is looked up twice because two slots select it.
  EXPECT_EQ(model.requests.total(), 2 + 2 * 3 + 3);
  // The header and three rows, each written whole in one call.
  EXPECT_EQ(model.outWrites, 4);
  EXPECT_EQ(model.closes, 1);
}

// The four argument lists cover listing, reading, setting and dumping items. The very first write
// to standard output fails, so nothing appears there and the status is 1 in each mode.
TEST(Output, FullStandardOutputEndsTheRun) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"A"}, {"A", "on"}, {"-e", "B"}}) {
    Model model;
    model.card(0).boolean("A", {1});
    model.card(0).enumerated("B", {"x"}, {0});
    model.stdoutError = ENOSPC;
    EXPECT_EQ(runKorvel(model, args),
              (Outcome{1, "", "Error: write stdout: no space left on device\n"}))
        << (args.empty() ? "" : args[0]);
    EXPECT_EQ(model.errWrites, 1);
    // The run ends at the failed write without going back to close the card, unlike a completed
    // run, which closes it once.
    EXPECT_EQ(model.closes, 0);
  }
}

// The first n lines of text.
std::string firstLines(const std::string& text, int n) {
  // Each step moves end just past the next newline, so n = 0 gives an empty string. The text must
  // hold at least n lines: a failed find returns npos, and adding 1 wraps it to 0, which restarts
  // at the beginning.
  std::size_t end = 0;
  for (int i = 0; i < n; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// A write to standard output that fails after others succeeded, as on a disk that
// fills part-way or a pipe that would block: for each write of an undisturbed run, a
// run in which that one fails keeps what came before and ends with its failure,
// whichever row or line it was.
TEST(Output, AFailedWriteAfterOthersEndsTheRun) {
  // Every run needs its own copy, because {"A", "off"} changes A and the model counts its writes
  // from its first run on.
  auto fixture = [] {
    Model model;
    model.card(0).boolean("A", {1});
    model.card(0).enumerated("B", {"x", "y"}, {1});
    model.card(0).integer("C", {3});
    return model;
  };
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-e", "B"}, {"A"}, {"A", "off"}}) {
    Model undisturbed = fixture();
    ASSERT_EQ(runKorvel(undisturbed, args).status, 0) << test::label(args);
    // Each write is one line, so the lines written before a failed one are known.
    ASSERT_EQ(std::count(undisturbed.out.begin(), undisturbed.out.end(), '\n'),
              undisturbed.outWrites)
        << test::label(args);
    // k starts at 1 because stdoutErrorAt counts calls from 1 and takes 0 to mean every call. The
    // plain listing makes four writes; with k = 3 the header and the row of A remain and the row
    // of B is lost.
    for (int k = 1; k <= undisturbed.outWrites; ++k) {
      Model model = fixture();
      model.stdoutError = ENOSPC;
      model.stdoutErrorAt = k;
      EXPECT_EQ(runKorvel(model, args), (Outcome{1, firstLines(undisturbed.out, k - 1),
                                                 "Error: write stdout: no space left on device\n"}))
          << "korvel " << test::label(args) << " write " << k << " failing";
      EXPECT_EQ(model.closes, 0) << "korvel " << test::label(args) << " write " << k << " failing";
    }
  }
}

// The line is 25 bytes, so at 3 bytes a call it takes nine accepted writes, after two calls that
// fail with EINTR. Losing or repeating a piece at any of these points would change the text.
TEST(Output, PartialAndInterruptedWritesAreCompleted) {
  Model model;
  model.card(0).boolean("Headphone Switch", {1, 0});
  model.writeLimit = 3;
  model.interruptWrites = 2;
  EXPECT_EQ(runKorvel(model, {"Headphone Switch"}), (Outcome{0, "Headphone Switch: On Off\n", ""}));
}

}  // namespace
}  // namespace korvel
