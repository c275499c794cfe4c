// One run of korvel per input: the input gives the command line and every answer of a
// hostile control device; the run is judged by the rules that hold whatever a driver
// answers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "commands.hpp"
#include "errnos.hpp"
#include "hostile.hpp"
#include "shapes.hpp"

namespace {

using korvel::fuzz::HostileSystem;
using korvel::fuzz::violated;

// Words that steer the command line into every mode and onto the readers' boundaries.
constexpr const char* kWords[] = {
    "-D",
    "-e",
    "0",
    "1",
    "2",
    "-1",
    "+1",
    "007",
    "4294967295",
    "4294967296",
    "2147483647",
    "2147483648",
    "-2147483648",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "on",
    "ON",
    "true",
    "off",
    "12abc",
    "",
    "Master",
    "-D5",
    "\xff",
    "\xc3\x84",
};

std::vector<std::string> commandWords(FuzzedDataProvider& input, std::size_t count) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < count; ++i) {
    auto pick = input.ConsumeIntegral<std::uint8_t>();
    std::string word =
        pick < std::size(kWords) ? kWords[pick] : input.ConsumeRandomLengthString(64);
    // An argument vector holds C strings.
    words.push_back(word.substr(0, word.find('\0')));
  }
  return words;
}

void judge(int status, const HostileSystem& system, const std::vector<std::string>& words) {
  if (status != 0 && status != 1) violated("exit status other than 0 or 1");
  auto err = korvel::fuzz::readStandardError(system.err, words);
  if (!err) violated("standard error holds a text of no message shape", system.err);
  if ((status == 1) != err->ending.has_value())
    violated("exit status and ending message disagree", system.err);
  // A failure ends the run at once: no clean-up; a normal end closes the card.
  if (system.closes != (status == 0 ? 1 : 0)) violated("card closed on the wrong path");
  // The card went away: the run ends with the failed request's message, or, when the
  // write had been made, with success and nothing more.
  if (system.goneAtErr && system.goneAfterWrite &&
      (status != 0 || system.err.size() != *system.goneAtErr))
    violated("the card went away after the write, and the run did not end in success", system.err);
  if (system.goneAtErr && !system.goneAfterWrite &&
      (status != 1 || *err->ending < *system.goneAtErr ||
       !system.err.ends_with(": no such device\n")))
    violated("the card went away, and the run did not end with its message", system.err);
  // A failed write to standard output ends the run with its message, whatever came
  // before it: the error's text, or any for a write that took nothing.
  if (system.stdoutFailed) {
    std::string want = "Error: write stdout: ";
    if (int n = *system.stdoutFailed) want += std::string(korvel::errnoText(n).view()) + "\n";
    std::string_view ending;
    if (err->ending) ending = std::string_view(system.err).substr(*err->ending);
    if (status != 1 || !ending.starts_with(want) ||
        (*system.stdoutFailed != 0 && ending.size() != want.size()))
      violated("a write to standard output failed, and the run did not end with its message",
               system.err);
  }
  if (!err->ending) return;
  std::size_t errBytes = 0;
  bool ended = false;
  for (const HostileSystem::Written& w : system.writes) {
    if (w.fd == 2) {
      errBytes += w.size;
      ended = ended || errBytes > *err->ending;
    } else if (ended) {
      violated("standard output written after the message that ended the run", system.err);
    }
  }
}

}  // namespace

// What would take gigabytes of the allocator is refused as a value, so that a failure
// path runs instead of the fuzzer's out-of-memory report. korvel's own memory, the
// identities' pages and a long message's, is mapped, not allocated.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks it up by name.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // 0 gives an argument vector without even the program's name.
  auto argc = input.ConsumeIntegralInRange<std::size_t>(0, 6);
  std::vector<std::string> words = commandWords(input, argc > 0 ? argc - 1 : 0);
  std::vector<const char*> argv;
  if (argc > 0) argv.push_back("korvel");
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  HostileSystem system(input, words);
  int status = korvel::run(system, static_cast<int>(argc), argv.data());
  judge(status, system, words);
  return 0;
}
