// The heap runs out once the card is open, as under a tight address-space limit: output
// that cannot be built ends the run with an error that still can, and every error keeps
// its whole text.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "buffer.hpp"
#include "model.hpp"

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

// The cases run one after another in one process, over rounds whose texts would fill
// the spare store many times: an error's buffers must be given back, or the later runs
// would lose their texts.
TEST(Starved, OutputFailsAndErrorsKeepTheirText) {
  const std::string kWriteStdout = "Error: write stdout: cannot allocate memory\n";
  struct Case {
    std::vector<std::string> args;
    bool absurdCount;
    Outcome want;
  } cases[] = {
      {{}, false, {1, "", kWriteStdout}},
      {{"Volume"}, false, {1, "", kWriteStdout}},
      {{"Volume", "5"}, false, {1, "", kWriteStdout}},
      {{"-e", "Source"}, false, {1, "", kWriteStdout}},
      {{"9"}, false, {1, "", "Error: control 9 not found: no such file or directory\n"}},
      {{"Volume", "x"},
       false,
       {1, "", "Error setting control 'Volume' to 'x': invalid integer: x\n"}},
      {{}, true, {1, "", "Error: ELEM_LIST ids: cannot allocate memory\n"}},
  };
  for (int round = 0; round < 16; ++round) {
    for (const Case& c : cases) {
      Starved starved;
      auto& card = starved.model.card(0);
      card.integer("Volume", {80, 80});
      card.enumerated("Source", {"Mic", "Line"}, {1});
      if (c.absurdCount) card.countShown = 0xFFFFFFFFu;
      int status = test::runWith(starved, c.args);
      EXPECT_EQ((Outcome{status, starved.model.out, starved.model.err}), c.want)
          << "round " << round << " " << test::label(c.args);
    }
  }
}

}  // namespace
}  // namespace korvel
