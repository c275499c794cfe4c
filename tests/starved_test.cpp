// The heap runs out once the card is open, as under a tight address-space limit: output
// that cannot be built ends the run with an error that still can, and every error keeps
// its whole text.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "buffer.hpp"
#include "commands.hpp"
#include "errnos.hpp"
#include "messages.hpp"
#include "model.hpp"
#include "result.hpp"

namespace korvel {
namespace {

using test::Model;
using test::Outcome;

void* outOfMemory(void*, std::size_t) { return nullptr; }

class Starved final : public System {
 public:
  Model model;
  ~Starved() { Buffer::reallocate = saved_; }

  int open(const char* path, int flags) override {
    Buffer::reallocate = outOfMemory;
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
  void* (*saved_)(void*, std::size_t) = Buffer::reallocate;
};

// The line that ends a run is made when the heap is out, whole, from a lower layer's
// failure or from a line of the command layer's own, and keeps its text when moved.
TEST(Starved, EndingsKeepTheirText) {
  void* (*saved)(void*, std::size_t) = Buffer::reallocate;
  Buffer::reallocate = outOfMemory;
  Ending failed = Failure{Request::ItemInfo, ENODEV, 3, 1};
  Ending own(msg::kSetFailed, {"Volume", "x", errnoText(EIO)});
  Ending moved = std::move(own);
  Buffer::reallocate = saved;
  const struct {
    const char* what;
    const Ending& ending;
    std::string_view want;
  } cases[] = {
      {"failure", failed, "Error: ELEM_INFO 3 item 1: no such device\n"},
      {"moved", moved, "Error setting control 'Volume' to 'x': input/output error\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ending.text(), c.want) << c.what;
}

// The cases run one after another in one process, over rounds whose texts would fill
// the spare store many times: an error's buffers must be given back, or the later runs
// would lose their texts.
TEST(Starved, OutputFailsAndErrorsKeepTheirText) {
  const std::string kWriteStdout = "Error: write stdout: cannot allocate memory\n";
  using Card = test::ModelCard;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    void (*setUp)(Card&);
    Outcome want;
  } cases[] = {
      {"list", {}, [](Card&) {}, {1, "", kWriteStdout}},
      {"read", {"Volume"}, [](Card&) {}, {1, "", kWriteStdout}},
      {"write", {"Volume", "5"}, [](Card&) {}, {1, "", kWriteStdout}},
      {"dump", {"-e", "Source"}, [](Card&) {}, {1, "", kWriteStdout}},
      {"no such numid",
       {"9"},
       [](Card&) {},
       {1, "", "Error: control 9 not found: no such file or directory\n"}},
      {"invalid integer",
       {"Volume", "x"},
       [](Card&) {},
       {1, "", "Error setting control 'Volume' to 'x': invalid integer: x\n"}},
      {"absurd count",
       {},
       [](Card& c) { c.countShown = 0xFFFFFFFFu; },
       {1, "", "Error: ELEM_LIST ids: cannot allocate memory\n"}},
      // A lower layer's failure named in the line that ends the run.
      {"count fails",
       {},
       [](Card& c) { c.listCountError = EIO; },
       {1, "", "Error: ELEM_LIST count: input/output error\n"}},
      {"ids fail",
       {},
       [](Card& c) { c.listIdsError = ENOTTY; },
       {1, "", "Error: ELEM_LIST ids: inappropriate ioctl for device\n"}},
      {"gone at an item name",
       {"Source", "Line"},
       [](Card& c) { c.goneAt = 4; },  // at the name of item 0
       {1, "", "Error setting control 'Source' to 'Line': ELEM_INFO 2 item 0: no such device\n"}},
  };
  for (int round = 0; round < 16; ++round) {
    for (const Case& c : cases) {
      Starved starved;
      auto& card = starved.model.card(0);
      card.integer("Volume", {80, 80});
      card.enumerated("Source", {"Mic", "Line"}, {1});
      c.setUp(card);
      int status = test::runWith(starved, c.args);
      EXPECT_EQ((Outcome{status, starved.model.out, starved.model.err}), c.want)
          << "round " << round << " " << c.what;
    }
  }
}

}  // namespace
}  // namespace korvel
