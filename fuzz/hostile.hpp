// A control device whose every answer is drawn from the fuzzer's input: names without
// a NUL or with arbitrary bytes, counts and types past every table, error numbers on
// any request, short, interrupted and failing writes. It checks what the program sends
// and keeps what it writes, so that the run can be judged afterwards.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "abi.hpp"
#include "system.hpp"

namespace korvel::fuzz {

// Ends the run as a finding, with what was seen.
[[noreturn]] void violated(std::string_view what, std::string_view detail = {});

class HostileSystem final : public System {
 public:
  // words: the argument vector of the run, whose texts the answers may echo so that
  // name searches and item lookups can succeed.
  HostileSystem(FuzzedDataProvider& input, std::span<const std::string> words);

  int open(const char* path, int flags) override;
  int ioctl(int fd, unsigned long request, void* record) override;
  int close(int fd) override;
  long write(int fd, const void* data, std::size_t size) override;

  struct Written {
    int fd;
    std::size_t size;
  };
  std::vector<Written> writes;  // accepted writes, in order
  std::string out, err;
  int closes = 0;
  // A request answered ENODEV: the card went away. Where standard error stood then,
  // and whether the device had already taken a write.
  std::optional<std::size_t> goneAtErr;
  bool goneAfterWrite = false;
  // A write to standard output failed: its error number, 0 when it took nothing.
  std::optional<int> stdoutFailed;

 private:
  std::uint32_t number();
  int errorNumber();
  void fillBytes(unsigned char* bytes, std::size_t size);
  void fillName(unsigned char* name, std::size_t size);
  void fillIdentity(elemID& id);
  void checkWrite(const elemValue& value);
  void answer(unsigned long request, void* record);

  FuzzedDataProvider& input_;
  std::span<const std::string> words_;
  std::optional<int> fd_;
  // The first description answered: the selected control, whose type and count bound
  // what a write may carry, and the identity that a write must address: by number, the
  // one the kernel answered; by name, after a listing, the listed one that was asked for.
  std::optional<elemInfo> selected_;
  elemID selectedId_{};
  bool listed_ = false;
  bool written_ = false;
};

}  // namespace korvel::fuzz
