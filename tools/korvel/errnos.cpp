#include "errnos.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "format.hpp"

namespace korvel {

namespace {

// The texts of the error numbers of this build's ABI, in the order of the numbers:
// MIPS numbers most errors from 35 up otherwise than the other ABIs do, and PowerPC
// gives EDEADLOCK a number of its own.
struct ErrnoSource {
  int number;
  std::string_view text;
};
constexpr ErrnoSource kErrnoSources[] = {
#include "errno_table.inc"
};

// The same packed when compiled: the texts end to end, each ended by a NUL, and a number
// and an offset of two bytes each per text, a quarter of a pointer's on 64 bits.
struct ErrnoText {
  std::uint16_t number, offset;
};
constexpr std::size_t kErrnoTextBytes = [] {
  std::size_t bytes = 0;
  for (const ErrnoSource& e : kErrnoSources) bytes += e.text.size() + 1;
  return bytes;
}();
struct ErrnoTable {
  ErrnoText texts[std::size(kErrnoSources)];
  char bytes[kErrnoTextBytes];
};
constexpr ErrnoTable kErrnoTable = [] {
  ErrnoTable table{};
  std::size_t at = 0, i = 0;
  for (const ErrnoSource& e : kErrnoSources) {
    table.texts[i++] = {static_cast<std::uint16_t>(e.number), static_cast<std::uint16_t>(at)};
    for (char c : e.text) table.bytes[at++] = c;
    table.bytes[at++] = '\0';
  }
  return table;
}();
static_assert(kErrnoTextBytes <= UINT16_MAX);
static_assert(std::is_sorted(std::begin(kErrnoSources), std::end(kErrnoSources),
                             [](const ErrnoSource& a, const ErrnoSource& b) {
                               return a.number < b.number;
                             }) &&
              std::all_of(std::begin(kErrnoSources), std::end(kErrnoSources),
                          [](const ErrnoSource& e) { return e.number <= UINT16_MAX; }));

}  // namespace

Buffer errnoText(int number) {
  Buffer text = Buffer::forError();
  const auto& texts = kErrnoTable.texts;
  auto at = std::lower_bound(std::begin(texts), std::end(texts), number,
                             [](const ErrnoText& e, int key) { return e.number < key; });
  if (at != std::end(texts) && at->number == number)
    text.append(&kErrnoTable.bytes[at->offset]);
  else
    appendFormat(text, "errno %d", {number});
  return text;
}

}  // namespace korvel
