// Who may open a card: the node's bits, owner and group against the user who runs
// korvel. Its open asks to read and write, so a node that the user may only read, or
// only write, refuses every mode, though the kernel would take any request through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model.hpp"

namespace korvel {
namespace {

using test::label;
using test::Model;
using test::ModelUser;
using test::Outcome;
using test::runKorvel;

constexpr unsigned kAudio = 29;  // Debian's audio group

Model card() {
  Model model;
  model.card(0).integer("Speaker Volume", {80, 80});
  model.card(0).enumerated("Capture Source", {"Mic", "Line"}, {0});
  return model;
}

long volume(Model& model) { return model.card(0).elements[0].values.integer[0]; }

TEST(Access, TheNodesBitsDecideEveryMode) {
  const ModelUser root, outside{1000, 1000, {100}}, inAudio{1000, 1000, {100, kAudio}},
      audioFirst{1000, kAudio, {}};
  struct Case {
    const char* name;
    ModelUser user;
    unsigned mode, owner, group;
    bool opens;
  } cases[] = {
      {"0660 root:audio, a user outside audio", outside, 0660, 0, kAudio, false},
      {"0660 root:audio, a user in audio", inAudio, 0660, 0, kAudio, true},
      {"0660 root:audio, audio the user's own group", audioFirst, 0660, 0, kAudio, true},
      {"0666 root:root, anyone", outside, 0666, 0, 0, true},
      {"0644 root:root, readable by the user", inAudio, 0644, 0, 0, false},
      {"0640 root:audio, readable by audio", inAudio, 0640, 0, kAudio, false},
      {"0620 root:audio, writable by audio", audioFirst, 0620, 0, kAudio, false},
      {"0606 root:audio, the group's bits before the others'", inAudio, 0606, 0, kAudio, false},
      {"0066 user:audio, the owner's bits alone", inAudio, 0066, 1000, kAudio, false},
      {"0600 user:root, the owner", outside, 0600, 1000, 0, true},
      {"0000 root:root, root", root, 0000, 0, 0, true},
  };
  const std::vector<std::string> modes[] = {
      {}, {"Speaker Volume"}, {"Speaker Volume", "70"}, {"-e", "Capture Source"}};
  const Outcome denied{1, "", "Error: open /dev/snd/controlC0: permission denied\n"};
  for (const Case& c : cases)
    for (const std::vector<std::string>& words : modes) {
      Model asRoot = card();
      const Outcome rootRun = runKorvel(asRoot, words);
      Model model = card();
      model.card(0).mode = c.mode;
      model.card(0).owner = c.owner;
      model.card(0).group = c.group;
      model.user = c.user;
      EXPECT_EQ(runKorvel(model, words), c.opens ? rootRun : denied) << c.name << label(words);
      // A refused open sends nothing, so nothing changes.
      EXPECT_EQ(model.requests.total(), c.opens ? asRoot.requests.total() : 0)
          << c.name << label(words);
      EXPECT_EQ(volume(model), c.opens ? volume(asRoot) : 80) << c.name << label(words);
    }
}

}  // namespace
}  // namespace korvel
