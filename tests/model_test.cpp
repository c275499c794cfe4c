// The model of the control device kept honest: every case of the end-to-end table
// runs against the model set up with the boards' cards on each kernel generation that
// a board of this build's ABI boots, and must answer byte for byte as that kernel did,
// that is, as the golden files of this ABI and generation say. The real cards come
// from their inventories in e2e/cards, which the boards check against the kernel;
// the rules of their drivers' controls are set here.
#include "model.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/helpers/card.hpp"

namespace {

using namespace korvel;
using namespace korvel::test;

const std::string kAbi = sizeof(long) == 4 ? "ilp32" : "lp64";

struct Access {
  ModelUser user;
  unsigned mode, group;
};

struct Case {
  std::string name;
  std::string kernel;
  // The middles of the golden variants that answer for this generation and ABI,
  // nearest first, as e2e/boards/boards.sh gives them to e2e/run.sh; the generations among
  // them are those whose rules hold here too.
  std::vector<std::string> variants;
  bool fullStdout;  // korvel's standard output on a full device
  // The element that another process holds claimed with ELEM_LOCK, when there is one.
  std::optional<std::pair<int, std::string>> locked;
  // The user other than root who runs korvel, and the mode and group of every control
  // device for the run, when there is one.
  std::optional<Access> access;
  std::vector<std::string> words;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " on " << c.kernel; }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> split(const std::string& s) {
  std::istringstream in(s);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// UID:GID:GROUPS, the groups comma-separated, as the cases write a user.
ModelUser userOf(const std::string& text) {
  std::istringstream in(text);
  ModelUser user;
  std::string field;
  std::getline(in, field, ':');
  user.uid = std::stoul(field);
  std::getline(in, field, ':');
  user.gid = std::stoul(field);
  while (std::getline(in, field, ',')) user.groups.push_back(std::stoul(field));
  return user;
}

struct Board {
  std::string abi;
  std::vector<std::string> kernels;
};

// The table as the shell reads it (tests/words.sh), as read once.
struct Table {
  std::map<std::string, Board> boards;
  std::map<int, std::string> realCards;  // by card number, on any board
  std::vector<Case> cases;               // a case for each generation it runs on
};

const Table& table() {
  static const Table t = [] {
    Table t;
    std::istringstream in(slurp(CASE_WORDS));
    auto field = [&in] {
      std::string s;
      std::getline(in, s, '\0');
      return s;
    };
    std::map<std::string, std::vector<std::string>> variants;  // of this ABI, by generation
    for (const std::string& k : split(field())) {
      std::string ilp32 = field(), lp64 = field();
      variants[k] = split(kAbi == "ilp32" ? ilp32 : lp64);
    }
    for (int n = std::stoi(field()); n > 0; --n) {
      std::string name = field();
      Board& b = t.boards[name];
      b.abi = field();
      b.kernels = split(field());
      for (const std::string& card : split(field()))
        t.realCards[std::stoi(card)] = card.substr(card.find('=') + 1);
    }
    for (std::string name = field(); !name.empty(); name = field()) {
      const std::vector<std::string> boards = split(field());
      bool full = field() == "/dev/full";
      std::optional<std::pair<int, std::string>> locked;
      std::string lockCard = field(), lockName = field();
      if (lockCard != "-") locked = {std::stoi(lockCard), lockName};
      std::optional<Access> access;
      std::string user = field(), mode = field(), group = field();
      if (user != "-")
        access = Access{userOf(user), static_cast<unsigned>(std::stoul(mode, nullptr, 8)),
                        static_cast<unsigned>(std::stoul(group))};
      std::vector<std::string> words;
      for (int n = std::stoi(field()); n > 0; --n) words.push_back(field());
      // The generations that the case's boards of this ABI boot.
      std::set<std::string> kernels;
      for (const std::string& board : boards)
        if (const Board& b = t.boards.at(board); b.abi == kAbi)
          kernels.insert(b.kernels.begin(), b.kernels.end());
      for (const std::string& k : kernels)
        t.cases.push_back({name, k, variants.at(k), full, locked, access, words});
    }
    return t;
  }();
  return t;
}

bool inherits(const Case& c, const char* kernel) {
  return std::find(c.variants.begin(), c.variants.end(), kernel) != c.variants.end();
}

// The first of a file's variants that exists, else the plain one, as e2e/run.sh picks.
std::string pick(const std::string& prefix, const std::string& ext, const Case& c) {
  for (const std::string& m : c.variants) {
    std::string path = prefix;
    path.append(".").append(m).append(".").append(ext);
    if (std::ifstream(path)) return path;
  }
  return prefix + "." + ext;
}

Outcome golden(const Case& c) {
  const std::string prefix = std::string(E2E_DIR) + "/golden/" + c.name;
  auto file = [&](const char* ext) { return slurp(pick(prefix, ext, c)); };
  return {std::stoi(file("status")), file("out"), file("err")};
}

void addLoopback(ModelCard& card, int substreams, const Case& kernel) {
  std::vector<e2e::LoopbackControl> controls(std::begin(e2e::kLoopbackControls),
                                             std::end(e2e::kLoopbackControls));
  if (inherits(kernel, "6.12")) controls.push_back(e2e::kLoopbackAccessMode);
  for (int device = 0; device < e2e::kLoopbackDevices; ++device)
    for (int sub = 0; sub < substreams; ++sub)
      for (const e2e::LoopbackControl& c : controls) {
        ModelElement& e = card.add(c.type, c.name, 1);
        e.id.Iface = 3;  // PCM
        e.id.Device = device;
        e.id.Subdevice = sub;
        e.readable = c.access & e2e::kReadOnly;
        e.writable = c.access & e2e::kWriteOnly;
        if (c.type == e2e::kEnum) {
          e.items.assign(std::begin(e2e::kLoopbackAccessItems),
                         std::end(e2e::kLoopbackAccessItems));
          e.values.enumerated[0] = static_cast<std::uint32_t>(c.value);
        } else {
          e.values.integer[0] = c.value;
        }
        if (std::strcmp(c.name, "PCM Rate Shift 100000") == 0) {
          e.range = {80000, 120000};
          e.outOfRange = ModelElement::OutOfRange::kClamp;
        }
      }
}

// Before 6.1 the kernel stores any value written to a user-defined control.
void addTestControls(ModelCard& card, const Case& kernel) {
  for (const e2e::Control& c : e2e::kControls) {
    ModelElement& e = card.add(c.type, c.name, c.count);
    e.id.Index = c.index;
    e.readable = c.access & e2e::kReadOnly;
    e.writable = c.access & e2e::kWriteOnly;
    if (inherits(kernel, "5.10")) e.outOfRange = ModelElement::OutOfRange::kStore;
    for (const char* item = c.items; item && *item; item += std::strlen(item) + 1)
      e.items.emplace_back(item);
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
    volume.outOfRange = ModelElement::OutOfRange::kClamp;
    card.boolean(std::string(source) + " Capture Switch", {0, 0});
  }
  card.enumerated("External I/O Box", {"None", "CD Player"}, {1});
}

// How each real card's driver takes a value out of range, by generation: a volume, an
// item. USB audio clamps before 6.1 and refuses from then on; HDA refuses from 6.12.
// The ISA cards' volumes keep their range's bits; the PC speaker stores any item.
struct DriverRule {
  const char* cardPrefix;
  const char* kernel;  // and those that inherit from it; nullptr: every generation
  ModelElement::Width width;
  ModelElement::OutOfRange integer, item;
};
using Out = ModelElement::OutOfRange;
using Width = ModelElement::Width;
// clang-format off
const DriverRule kDriverRules[] = {
    {"usb-", "5.10", Width::kInt32, Out::kClamp, Out::kRefuse},
    {"usb-", nullptr, Width::kInt32, Out::kRefuse, Out::kRefuse},
    {"hda-", "6.12", Width::kUint32, Out::kRefuse, Out::kMask},
    {"hda-", nullptr, Width::kUint32, Out::kClamp, Out::kMask},
    {"ac97", nullptr, Width::kLong, Out::kMask, Out::kRefuse},
    {"es1370", nullptr, Width::kLong, Out::kMask, Out::kRefuse},
    {"sb16", nullptr, Width::kLong, Out::kMask, Out::kRefuse},
    {"cs4231a", nullptr, Width::kLong, Out::kMask, Out::kRefuse},
    {"pcsp", nullptr, Width::kLong, Out::kStore, Out::kStore},
    {"adlib", nullptr, Width::kLong, Out::kRefuse, Out::kRefuse},
};
// clang-format on

const DriverRule& ruleOf(const std::string& card, const Case& kernel) {
  for (const DriverRule& r : kDriverRules)
    if (card.rfind(r.cardPrefix, 0) == 0 && (!r.kernel || inherits(kernel, r.kernel))) return r;
  ADD_FAILURE() << "no rule for the card " << card;
  return kDriverRules[0];
}

// A real card from its inventory: a line per element, "key=value" fields with the
// name last, and after an enumerated element a line "item=NAME" per item.
void addReal(ModelCard& card, const std::string& name, const Case& kernel) {
  const std::string path = pick(std::string(E2E_DIR) + "/cards/" + name, "txt", kernel);
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no inventory " << path;
  const DriverRule& rule = ruleOf(name, kernel);
  ModelElement* last = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("item=", 0) == 0) {
      ASSERT_NE(last, nullptr) << path;
      last->items.push_back(line.substr(5));
      continue;
    }
    const std::size_t at = line.find(" name=");
    ASSERT_NE(at, std::string::npos) << path << ": " << line;
    std::map<std::string, std::string> f;
    for (const std::string& kv : split(line.substr(0, at)))
      f[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
    const auto type = static_cast<std::uint32_t>(std::stoul(f["type"]));
    ModelElement& e = card.add(type, line.substr(at + 6), std::stoul(f["count"]));
    e.id.Numid = std::stoul(f["numid"]);
    e.id.Iface = std::stoul(f["iface"]);
    e.id.Device = std::stoul(f["device"]);
    e.id.Subdevice = std::stoul(f["subdevice"]);
    e.id.Index = std::stoul(f["index"]);
    const unsigned long access = std::stoul(f["access"], nullptr, 16);
    e.readable = access & e2e::kReadOnly;
    e.writable = access & e2e::kWriteOnly;
    if (type == e2e::kInt) e.range = {std::stol(f["min"]), std::stol(f["max"])};
    e.width = rule.width;
    e.outOfRange = type == e2e::kEnum ? rule.item : rule.integer;
    std::istringstream values(f["values"]);
    std::size_t i = 0;
    for (std::string v; std::getline(values, v, ',') && i < 128; ++i) {
      if (type == e2e::kEnum)
        e.values.enumerated[i] = static_cast<std::uint32_t>(std::stoul(v));
      else if (type == e2e::kBool || type == e2e::kInt)
        e.values.integer[i] = std::stol(v);
      else
        ADD_FAILURE() << path << ": no values of type " << type;
    }
    last = &e;
  }
}

class ModelAsKernel : public testing::TestWithParam<Case> {};

TEST_P(ModelAsKernel, AnswersAsTheBoardsDid) {
  const Case& c = GetParam();
  Model model;
  addLoopback(model.card(0), e2e::kLoopbackSubstreams[0], c);
  addLoopback(model.card(1), e2e::kLoopbackSubstreams[1], c);
  addTestControls(model.card(1), c);
  addDummy(model.card(2));
  model.card(3);
  model.card(12).openError = ELOOP;  // its device a link to itself (e2e/run.sh)
  for (const auto& [number, name] : table().realCards) addReal(model.card(number), name, c);
  if (c.fullStdout) model.stdoutError = ENOSPC;
  if (c.locked) {  // the other process's descriptor stays open through the run
    const auto& [card, name] = *c.locked;
    int fd = model.open(("/dev/snd/controlC" + std::to_string(card)).c_str(), O_RDWR);
    auto id = zeroed<elemID>();
    id.Iface = 2;  // mixer
    setName(id, name);
    ASSERT_EQ(model.ioctl(fd, kElemLock, &id), 0) << "lock " << name;
  }
  if (c.access) {
    for (auto& [number, card] : model.cards) {
      card.mode = c.access->mode;
      card.group = c.access->group;
    }
    model.user = c.access->user;
  }
  EXPECT_EQ(runKorvel(model, c.words), golden(c)) << "case " << c.name << " on " << c.kernel;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelAsKernel, testing::ValuesIn(table().cases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name + "_" + info.param.kernel;
                           for (char& ch : name)
                             if (ch == '-' || ch == '.') ch = '_';
                           return name;
                         });

}  // namespace
