// Drivers that answer what no well-behaved one would: cases the fuzzer reaches, kept as
// whole runs. A driver here is the model of the kernel with its answers rewritten.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model.hpp"

namespace korvel {
namespace {

using test::Model;
using test::Outcome;

class Driver final : public System {
 public:
  Model model;
  // Rewrites the model's answer to a request; returns the result the program sees.
  std::function<int(unsigned long request, void* record, int result)> answer =
      [](unsigned long, void*, int result) { return result; };
  std::optional<long> stdoutResult;  // every write to standard output returns it

  int open(const char* path, int flags) override { return model.open(path, flags); }
  int ioctl(int fd, unsigned long request, void* record) override {
    return answer(request, record, model.ioctl(fd, request, record));
  }
  int close(int fd) override { return model.close(fd); }
  long write(int fd, const void* data, std::size_t size) override {
    if (fd == 1 && stdoutResult) return *stdoutResult;
    return model.write(fd, data, size);
  }
};

Outcome runOn(Driver& driver, const std::vector<std::string>& args) {
  int status = test::runWith(driver, args);
  return {status, driver.model.out, driver.model.err};
}

// The words of the echo line "<name>: <words>\n".
std::vector<std::string> echoWords(const std::string& out) {
  std::vector<std::string> words;
  std::size_t at = out.find(": ");
  if (at == std::string::npos) return words;
  std::string rest = out.substr(at + 2, out.size() - at - 3);
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = std::min(rest.find(' ', start), rest.size());
    words.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

TEST(HostileDriver, UsedAboveSpaceIsCutToSpace) {
  Driver driver;
  driver.model.card(0).boolean("A", {1});
  driver.model.card(0).integer("B", {7});
  driver.answer = [](unsigned long request, void* record, int result) {
    auto& list = *static_cast<elemList*>(record);
    if (request == SNDRV_CTL_IOCTL_ELEM_LIST && list.space > 0) list.used = 1000;
    return result;
  };
  Outcome listed = runOn(driver, {});
  EXPECT_EQ(listed.status, 0);
  EXPECT_TRUE(listed.out.starts_with("Number of controls: 2\n")) << listed;
  EXPECT_EQ(driver.model.requests.info, 2);
}

// The identities of an absurd count cannot be held; the allocation fails as a value,
// under every runtime, and a control chosen by number needs no listing.
TEST(HostileDriver, AbsurdCountFailsWithoutEndingTheProcess) {
  struct Case {
    std::vector<std::string> args;
    Outcome want;
  } cases[] = {
      {{}, {1, "", "Error: ELEM_LIST ids: cannot allocate memory\n"}},
      {{"A"}, {1, "", "Error: control 'A' not found\n"}},
      {{"1"}, {0, "A: On\n", ""}},
  };
  for (const Case& c : cases) {
    Driver driver;
    driver.model.card(0).boolean("A", {1});
    driver.model.card(0).countShown = 0xFFFFFFFFu;
    EXPECT_EQ(runOn(driver, c.args), c.want) << test::label(c.args);
  }
}

// A 44-byte element name followed by its Index, a 64-byte item name followed by the
// names pointer: neither may run into the next field.
TEST(HostileDriver, NamesWithoutNulStopAtTheirField) {
  const std::string name44(44, 'N'), item64(64, 'I');
  Driver driver;
  auto& e = driver.model.card(0).enumerated(name44, {item64}, {0});
  e.id.Index = 0x41414141;
  driver.answer = [](unsigned long request, void* record, int result) {
    if (request == SNDRV_CTL_IOCTL_ELEM_INFO) {
      auto& en = static_cast<elemInfo*>(record)->value.enumerated;
      en.names_ptr = 0x4242424242424242u;
      en.names_length = 0x43434343u;
    }
    return result;
  };
  EXPECT_EQ(runOn(driver, {"-e", name44}),
            (Outcome{0,
                     "Control '" + name44 + "' (numid=1): ENUM, 1 items, 1 values\n  [0] " +
                         item64 + "\nCurrent value: " + item64 + "\n",
                     ""}));
}

// A count far past what the value area holds shows and writes the slots that exist,
// and nothing beyond them reaches the device.
TEST(HostileDriver, CountFarPastCapacityStaysInsideTheValueArea) {
  struct Case {
    const char* what;
    std::uint32_t type;
    std::size_t slots, slotBytes;
    const char* value;  // written when the type can be written
  } cases[] = {
      {"BOOLEAN", SNDRV_CTL_ELEM_TYPE_BOOLEAN, 128, sizeof(long), "on"},
      {"INTEGER", SNDRV_CTL_ELEM_TYPE_INTEGER, 128, sizeof(long), "-1"},
      {"ENUMERATED", SNDRV_CTL_ELEM_TYPE_ENUMERATED, 128, 4, "1"},
      {"BYTES", SNDRV_CTL_ELEM_TYPE_BYTES, 512, 1, nullptr},
      {"INTEGER64", SNDRV_CTL_ELEM_TYPE_INTEGER64, 64, 8, nullptr},
      {"IEC958", SNDRV_CTL_ELEM_TYPE_IEC958, 128, 0, nullptr},
  };
  for (const Case& c : cases) {
    for (std::uint32_t count : {129u, 513u, 0xFFFFFFFFu}) {
      Driver driver;
      driver.model.card(0).add(c.type, "Wide", 1).items = {"x", "y"};
      driver.answer = [count](unsigned long request, void* record, int result) {
        if (request == SNDRV_CTL_IOCTL_ELEM_INFO) static_cast<elemInfo*>(record)->count = count;
        return result;
      };
      std::string what = std::string(c.what) + " count " + std::to_string(count);
      Outcome read = runOn(driver, {"Wide"});
      EXPECT_EQ(read.status, 0) << what;
      EXPECT_EQ(echoWords(read.out).size(), std::min<std::size_t>(count, c.slots)) << what;
      if (!c.value) continue;
      driver.model.out.clear();
      ASSERT_EQ(runOn(driver, {"Wide", c.value}).status, 0) << what;
      ASSERT_EQ(driver.model.sent.size(), 1u) << what;
      const auto* area = reinterpret_cast<const unsigned char*>(&driver.model.sent[0].value);
      std::size_t used = c.slots * c.slotBytes;
      for (std::size_t i = used; i < sizeof(elemValue::value); ++i)
        ASSERT_EQ(area[i], 0) << what << ", byte " << i;
      for (std::size_t i = c.slotBytes; i < used; i += c.slotBytes)
        ASSERT_EQ(std::memcmp(area, area + i, c.slotBytes), 0) << what << ", slot " << i;
    }
  }
}

// The kernel declares the type a signed int; the program reads it unsigned.
TEST(HostileDriver, TypeNumbersPastTheTableReadUnsigned) {
  struct Case {
    std::vector<std::string> args;
    Outcome want;
  } cases[] = {
      {{"Odd"}, {0, "Odd: ? ?\n", ""}},
      {{"Odd", "1"},
       {1, "", "Error setting control 'Odd' to '1': unsupported type: TYPE_2147483648\n"}},
      {{"-e", "Odd"}, {1, "", "Error: control 'Odd' is TYPE_2147483648, not ENUM\n"}},
      {{"Last", "on"},
       {1, "", "Error setting control 'Last' to 'on': unsupported type: TYPE_4294967295\n"}},
  };
  for (const Case& c : cases) {
    Driver driver;
    driver.model.card(0).add(0x80000000u, "Odd", 2);
    driver.model.card(0).add(0xFFFFFFFFu, "Last", 1);
    EXPECT_EQ(runOn(driver, c.args), c.want) << test::label(c.args);
    EXPECT_EQ(driver.model.requests.write, 0) << test::label(c.args);
  }
}

const std::vector<std::vector<std::string>> kEveryMode = {
    {}, {"Level"}, {"2"}, {"Level", "9"}, {"Choice", "b"}, {"-e", "Choice"}, {"Broken"}, {"4"}};

void hostileFixture(Model& model) {
  auto& card = model.card(0);
  card.integer("Level", {3});
  card.enumerated("Choice", {"a", "b"}, {0});
  card.integer("Broken", {1}).readError = EIO;
  card.integer("Unknown", {1}).infoError = ENODEV;
}

// A driver may return a positive number from a request that succeeded.
TEST(HostileDriver, PositiveResultsAreSuccess) {
  for (const auto& args : kEveryMode) {
    Model plain;
    hostileFixture(plain);
    Driver driver;
    hostileFixture(driver.model);
    driver.answer = [](unsigned long, void*, int result) { return result == 0 ? 1 : result; };
    EXPECT_EQ(runOn(driver, args), test::runKorvel(plain, args)) << test::label(args);
  }
}

// A failed request may leave anything in its record; none of it is used.
TEST(HostileDriver, RecordsBesideAnErrorAreIgnored) {
  for (const auto& args : kEveryMode) {
    Model plain;
    hostileFixture(plain);
    Driver driver;
    hostileFixture(driver.model);
    driver.answer = [](unsigned long request, void* record, int result) {
      if (result < 0) std::memset(record, 0xA5, (request >> 16) & 0x3FFF);
      return result;
    };
    EXPECT_EQ(runOn(driver, args), test::runKorvel(plain, args)) << test::label(args);
  }
}

TEST(HostileDriver, StandardOutputThatTakesNothingIsAnError) {
  for (const auto& args : kEveryMode) {
    Driver driver;
    hostileFixture(driver.model);
    Outcome outcome = runOn(driver, args);
    if (outcome.out.empty()) continue;  // a run that prints nothing on standard output
    driver = Driver();
    hostileFixture(driver.model);
    driver.stdoutResult = 0;
    EXPECT_EQ(runOn(driver, args), (Outcome{1, "", "Error: write stdout: input/output error\n"}))
        << test::label(args);
  }
}

}  // namespace
}  // namespace korvel
