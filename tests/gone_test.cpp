// The card goes away (unplugged, its driver unbound) between two requests: from then on
// every request answers ENODEV. Whichever request that is, the run ends with its
// message, and what was printed before it stays.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "model.hpp"

namespace korvel {
namespace {

using test::label;
using test::Model;
using test::Outcome;
using test::runKorvel;

// Elements of each kind that a mode asks differently for, and failures of other kinds
// that keep a listing going.
Model fixture() {
  Model model;
  auto& card = model.card(0);
  card.boolean("Headphone Switch", {1, 0});                       // 1
  card.integer("Speaker Volume", {80, 80});                       // 2
  card.enumerated("Capture Source", {"Mic", "Line In"}, {1, 0});  // 3
  card.integer("Broken", {1}).infoError = EIO;                    // 4
  card.integer("Busy", {2}).readError = EBUSY;                    // 5
  card.enumerated("Route", {"A", "B", "C"}, {2});                 // 6
  return model;
}

const std::vector<std::vector<std::string>> kEveryMode = {
    {},
    {"Capture Source"},
    {"3"},
    {"Speaker Volume", "70"},
    {"Headphone Switch", "on"},
    {"Capture Source", "line in"},
    {"Capture Source", "0"},
    {"-e", "Capture Source"},
    {"-e", "6"},
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    all.push_back(text.substr(at, end - at));
    at = end;
  }
  return all;
}

// At every request of every mode: nothing is asked after it, standard output holds
// what the whole run would have printed up to then, and the run fails with one message
// ending in the error's text, unless the kernel had already taken the write.
TEST(CardGone, AtEveryRequestTheRunEnds) {
  for (const auto& args : kEveryMode) {
    Model whole = fixture();
    const Outcome undisturbed = runKorvel(whole, args);
    ASSERT_EQ(undisturbed.err.find("no such device"), std::string::npos) << label(args);
    const std::vector<std::string> undisturbedErr = lines(undisturbed.err);
    for (int k = 1; k <= whole.requests.total(); ++k) {
      Model model = fixture();
      model.card(0).goneAt = k;
      const Outcome run = runKorvel(model, args);
      const std::string what = label(args) + " gone at request " + std::to_string(k);
      EXPECT_EQ(model.requests.total(), k) << what;
      EXPECT_TRUE(undisturbed.out.starts_with(run.out)) << what << "\n" << run;
      if (!model.sent.empty()) {  // the write was made before the card went away
        EXPECT_EQ(run, (Outcome{0, "", ""})) << what;
        EXPECT_EQ(model.closes, 1) << what;
        continue;
      }
      EXPECT_EQ(run.status, 1) << what;
      EXPECT_EQ(model.closes, 0) << what;
      std::vector<std::string> err = lines(run.err);
      ASSERT_FALSE(err.empty()) << what;
      EXPECT_TRUE(err.back().ends_with(": no such device\n")) << what << "\n" << run;
      err.pop_back();
      EXPECT_LE(err.size(), undisturbedErr.size()) << what;
      for (std::size_t i = 0; i < err.size() && i < undisturbedErr.size(); ++i)
        EXPECT_EQ(err[i], undisturbedErr[i]) << what;
    }
  }
}

TEST(CardGone, WhichRequestFailedIsNamed) {
  const std::string gone = "no such device\n";
  const std::string rows = "Number of controls: 6\n1   \tBOOL\t2 \tHeadphone Switch" +
                           std::string(28, ' ') + "\tOn Off\n";
  const std::string twoRows =
      rows + "2   \tINT \t2 \tSpeaker Volume" + std::string(30, ' ') + "\t80 80\n";
  const std::string header = "Control 'Capture Source' (numid=3): ENUM, 2 items, 2 values\n";
  struct Case {
    std::vector<std::string> args;
    int goneAt;
    Outcome want;
  } cases[] = {
      // The listing: the count, the identities, an element's description, its values,
      // an item name of its values.
      {{}, 1, {1, "", "Error: ELEM_LIST count: " + gone}},
      {{}, 2, {1, "", "Error: ELEM_LIST ids: " + gone}},
      {{}, 5, {1, rows, "  2: error getting info: " + gone}},
      {{}, 6, {1, rows, "Error: ELEM_READ 2: " + gone}},
      {{}, 9, {1, twoRows, "Error: ELEM_INFO 3 item 1: " + gone}},
      // The lookup by name is no "not found"; by number the message has the error.
      {{"Capture Source"}, 1, {1, "", "Error: ELEM_LIST count: " + gone}},
      {{"Capture Source"}, 2, {1, "", "Error: ELEM_LIST ids: " + gone}},
      {{"Capture Source"}, 3, {1, "", "Error: ELEM_INFO 3: " + gone}},
      {{"Capture Source"}, 4, {1, "", "Error reading control: " + gone}},
      {{"Capture Source"}, 5, {1, "", "Error: ELEM_INFO 3 item 1: " + gone}},
      {{"3"}, 1, {1, "", "Error: control 3 not found: " + gone}},
      // Writing: an item name looked up, the write, then the read-back of a write
      // that was made.
      {{"Capture Source", "line in"},
       4,
       {1, "", "Error setting control 'Capture Source' to 'line in': ELEM_INFO 3 item 0: " + gone}},
      {{"Capture Source", "line in"},
       6,
       {1, "", "Error setting control 'Capture Source' to 'line in': " + gone}},
      {{"Capture Source", "line in"}, 7, {0, "", ""}},
      {{"Capture Source", "line in"}, 8, {0, "", ""}},
      // The dump: an item, the current value, an item name of it.
      {{"-e", "Capture Source"}, 4, {1, header, "Error: ELEM_INFO 3 item 0: " + gone}},
      {{"-e", "Capture Source"},
       6,
       {1, header + "  [0] Mic\n  [1] Line In\n", "Error reading control: " + gone}},
      {{"-e", "Capture Source"},
       7,
       {1, header + "  [0] Mic\n  [1] Line In\n", "Error: ELEM_INFO 3 item 1: " + gone}},
  };
  for (const Case& c : cases) {
    Model model = fixture();
    model.card(0).goneAt = c.goneAt;
    EXPECT_EQ(runKorvel(model, c.args), c.want) << label(c.args) << " gone at " << c.goneAt;
  }
}

}  // namespace
}  // namespace korvel
