// The model of the control device kept honest: every case of the end-to-end table
// runs against the model set up with the boards' cards, and must answer byte for byte
// as the kernel did, that is, as the golden files of this build's ABI say.
#include "model.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "card.hpp"

namespace {

using namespace korvel;
using namespace korvel::test;

struct Case {
  std::string name;
  bool fullStdout;  // korvel's standard output on a full device
  std::vector<std::string> words;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The cases of all boards, from the table as the shell reads it (e2e/words.sh).
std::vector<Case> boardCases() {
  // Each field ends with a NUL. A record is name, boards, standard output, number of words, then
  // the words: a count of 2 takes two more fields. The calls of field() must keep this order, as
  // each one moves the stream on. Past the end it gives "", which ends the loop.
  std::istringstream table(slurp(CASE_WORDS));
  auto field = [&table] {
    std::string s;
    std::getline(table, s, '\0');
    return s;
  };
  std::vector<Case> cases;
  for (std::string name = field(); !name.empty(); name = field()) {
    field();  // the boards: the model has every board's cards
    Case c{name, field() == "/dev/full", {}};
    for (int n = std::stoi(field()); n > 0; --n) c.words.push_back(field());
    cases.push_back(c);
  }
  return cases;
}

// A file for this ABI goes before the common one: with a 64-bit long, NAME.lp64.out is tried, then
// NAME.out. A missing out or err reads as empty, while a missing status makes stoi throw.
Outcome golden(const std::string& name) {
  const std::string abi = sizeof(long) == 4 ? "ilp32" : "lp64";
  auto file = [&](const char* ext) {
    std::string abiFile = std::string(E2E_DIR) + "/golden/" + name + "." + abi + "." + ext;
    if (std::ifstream(abiFile)) return slurp(abiFile);
    return slurp(std::string(E2E_DIR) + "/golden/" + name + "." + ext);
  };
  return {std::stoi(file("status")), file("out"), file("err")};
}

void addLoopback(ModelCard& card, int substreams) {
  for (int device = 0; device < e2e::kLoopbackDevices; ++device)
    for (int sub = 0; sub < substreams; ++sub)
      for (const e2e::LoopbackControl& c : e2e::kLoopbackControls) {
        ModelElement& e = card.add(c.type, c.name, 1);
        e.id.Iface = 3;  // PCM
        e.id.Device = device;
        e.id.Subdevice = sub;
        // The access flags are tested as bits, so a control with both set is readable and
        // writable.
        e.readable = c.access & e2e::kReadOnly;
        e.writable = c.access & e2e::kWriteOnly;
        e.values.integer[0] = c.value;
        if (std::strcmp(c.name, "PCM Rate Shift 100000") == 0) {
          e.range = {80000, 120000};
          e.clamps = true;
        }
      }
}

void addTestControls(ModelCard& card) {
  for (const e2e::Control& c : e2e::kControls) {
    ModelElement& e = card.add(c.type, c.name, c.count);
    e.id.Index = c.index;
    e.readable = c.access & e2e::kReadOnly;
    e.writable = c.access & e2e::kWriteOnly;
    // The items lie end to end, each with its NUL, and an empty one ends them: from "Off" the
    // pointer moves 4 bytes to the next. A null list adds none.
    for (const char* item = c.items; item && *item; item += std::strlen(item) + 1)
      e.items.emplace_back(item);
    // At most four values are set here, so a control with a count of 6 gets only its first four
    // from the table.
    for (unsigned i = 0; i < c.count && i < 4; ++i) {
      switch (c.type) {
        case e2e::kBool:
        case e2e::kInt:
          e.values.integer[i] = static_cast<long>(c.values[i]);
          break;
        case e2e::kEnum:
          e.values.enumerated[i] = static_cast<std::uint32_t>(c.values[i]);
          break;
        case e2e::kInt64:
          e.values.integer64[i] = c.values[i];
          break;
        case e2e::kBytes:
        // Both types keep their values in the same byte array.
        case e2e::kIec958:
          e.values.bytes[i] = static_cast<unsigned char>(c.values[i]);
          break;
      }
    }
    if (c.type == e2e::kInt) e.range = {static_cast<long>(c.min), static_cast<long>(c.max)};
  }
}

void addDummy(ModelCard& card) {
  for (const char* source : e2e::kDummySources) {
    ModelElement& volume = card.integer(std::string(source) + " Volume", {0, 0});
    volume.range = {e2e::kDummyVolumeMin, e2e::kDummyVolumeMax};
    volume.clamps = true;
    card.boolean(std::string(source) + " Capture Switch", {0, 0});
  }
  card.enumerated("External I/O Box", {"None", "CD Player"}, {1});
}

class ModelAsKernel : public testing::TestWithParam<Case> {};

// Each case builds its own model, so what one case writes cannot reach the next. Card 1 gets its
// loopback controls before the test controls.
TEST_P(ModelAsKernel, AnswersAsTheBoardsDid) {
  const Case& c = GetParam();
  Model model;
  addLoopback(model.card(0), e2e::kLoopbackSubstreams[0]);
  addLoopback(model.card(1), e2e::kLoopbackSubstreams[1]);
  addTestControls(model.card(1));
  addDummy(model.card(2));
  // Asked for without adding any control to it.
  model.card(3);
  // ENOSPC is the error that a write to /dev/full gives.
  if (c.fullStdout) model.stdoutError = ENOSPC;
  EXPECT_EQ(runKorvel(model, c.words), golden(c.name)) << "case " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelAsKernel, testing::ValuesIn(boardCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and no duplicates: "a-b" becomes "a_b", so two cases must not differ
                           // in that character alone.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
