// The command layer: the command line, the four modes, every message and the exit
// status. Only this layer prints.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "abi.hpp"
#include "buffer.hpp"
#include "device.hpp"
#include "format.hpp"
#include "result.hpp"
#include "system.hpp"

namespace korvel {

struct CommandLine {
  int card = 0;
  bool enumDump = false;
  // The first two positional words; any after them mean nothing.
  std::optional<std::string_view> control, value;
};

// "-D <number>" and "-e" anywhere among the words; every other word is positional.
CommandLine parseCommandLine(std::span<const char* const> words);

// The line that ends a run, as it is printed on standard error. Only this layer makes
// one: from a lower layer's failure, or from a line of its own. Whole unless memory ran
// out for it: then its start, cut after a whole code point, and a newline. Handed up,
// never copied, as a copy would need the spare store's bytes again (Buffer::forError).
class Ending {
 public:
  // The failure with its request named: "Error: ELEM_INFO 3 item 1: no such device".
  Ending(const Failure& failure);
  // The line of a format, such as msg::kNameNotFound.
  Ending(const Format& line, std::initializer_list<Arg> args);
  explicit Ending(Buffer line);
  Ending(Ending&&) = default;
  Ending(const Ending&) = delete;

  std::string_view text() const { return line_; }

 private:
  Buffer line_;
};

// Writes whole messages to standard output and standard error.
class Console {
 public:
  explicit Console(System& system) : system_(system) {}
  // Fails as Request::WriteStdout; the run must then end.
  Result<void> out(const Buffer& text);
  Result<void> out(std::string_view text);
  // A failure here has nowhere to be reported.
  void err(std::string_view text);

 private:
  System& system_;
};

// When a request fails because the card went away (ENODEV), no later one can succeed:
// each function below then fails, and the run ends.

// Prints every element of the card; fails only when the count or the identities
// cannot be fetched, the card goes away or standard output cannot be written.
Result<void, Ending> listControls(const Device& device, Console& console);

// A control the command line chose.
struct Control {
  elemID id;
  elemInfo info;
};

// The first element whose name is exactly name, with its description, into control;
// false when there is none or a request fails, but the card's going away is an error.
Result<bool> findControlByName(const Device& device, std::string_view name, Control& control);

// The index of the first item whose name equals text ignoring case; items whose
// request fails are passed over, but the card's going away is an error.
Result<std::optional<std::uint32_t>> findEnumIndex(const Device& device, const elemID& id,
                                                   const elemInfo& info, std::string_view text);

// Reads valueText as a value for every slot of the control and writes it; fails with
// "Error setting control '<controlText>' to '<valueText>': ...".
Result<void, Ending> setElemValue(const Device& device, const Control& control,
                                  std::string_view controlText, std::string_view valueText);

// Prints the items of an enumerated control and its current value.
Result<void, Ending> dumpEnumItems(const Device& device, Console& console, const elemID& id,
                                   const elemInfo& info);

// The whole program: argv as main receives it (argc may be 0); returns the status.
int run(System& system, int argc, const char* const* argv);

}  // namespace korvel
