// A model of the kernel's control device behind the system-call seam: cards of
// elements held in memory, errors injectable per request and per element, and a log
// of what the program wrote and sent. Where nothing else says otherwise it answers as
// the kernel does.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "abi.hpp"
#include "system.hpp"

namespace korvel::test {

struct ModelElement {
  elemID id{};  // Numid is given by the card when left 0
  std::uint32_t type = SNDRV_CTL_ELEM_TYPE_NONE;
  std::uint32_t count = 0;
  bool readable = true;
  bool writable = true;
  std::vector<std::string> items;  // enumerated only
  decltype(elemValue::value) values{};
  // INTEGER: the range the kernel holds written values to.
  std::optional<std::pair<long, long>> range;
  // What a written value outside the range, or an item past the last, comes to: it
  // is refused with EINVAL (user-defined controls from 6.1), clamped (the loopback
  // and dummy drivers), cut to the range's bits (AC'97 volumes, HDA's Independent
  // HP), or stored as it is (user-defined controls before 6.1).
  enum class OutOfRange { kRefuse, kClamp, kMask, kStore } outOfRange = OutOfRange::kRefuse;
  // The width in which the driver takes an integer before that: USB audio as an int,
  // HDA as an unsigned int, so that -1 is past the maximum.
  enum class Width { kLong, kInt32, kUint32 } width = Width::kLong;

  // Error numbers answered instead of a result; 0 for none.
  int infoError = 0;
  int readError = 0;
  int writeError = 0;
  std::map<std::uint32_t, int> itemErrors;  // ELEM_INFO asking for that item
  int lockedBy = 0;  // the descriptor that claimed it with ELEM_LOCK; 0 for none
};

struct ModelCard {
  std::deque<ModelElement> elements;  // a deque keeps references to added elements valid
  // The device node, whose bits an open must pass before the driver sees it: 0600
  // root:root, as devtmpfs makes it.
  unsigned mode = 0600;
  unsigned owner = 0, group = 0;
  // Answered before the node's bits are checked, as an error of the path is.
  int openError = 0;
  int listCountError = 0;                    // ELEM_LIST with no space
  int listIdsError = 0;                      // ELEM_LIST with space
  std::optional<std::uint32_t> countShown;   // a count that differs from the elements
  std::optional<std::uint32_t> idsAnswered;  // fill at most this many identities
  // The card goes away at this request of the run (counted from 1 over every card):
  // from it on every request answers ENODEV, as the kernel's do on a disconnected card.
  int goneAt = 0;

  ModelElement& add(std::uint32_t type, std::string_view name, std::uint32_t count);
  ModelElement& boolean(std::string_view name, std::vector<long> values);
  ModelElement& integer(std::string_view name, std::vector<long> values);
  ModelElement& enumerated(std::string_view name, std::vector<std::string> items,
                           std::vector<std::uint32_t> selected);
  ModelElement& bytes(std::string_view name, std::vector<unsigned char> values);
  ModelElement& integer64(std::string_view name, std::vector<std::int64_t> values);
};

// SNDRV_CTL_IOCTL_ELEM_LOCK, _IOW('U', 0x14, elemID): claims an element for the
// descriptor, so that the kernel refuses writes to it through every other one. A
// write-only request has bit 30 set, bit 31 on MIPS and PowerPC (their asm/ioctl.h).
#if defined(__mips__) || defined(__powerpc__)
constexpr unsigned long kElemLock = 0x80405514;
#else
constexpr unsigned long kElemLock = 0x40405514;
#endif

// Sets the Name bytes of an identity; a name of 44 bytes leaves no NUL.
void setName(elemID& id, std::string_view name);

// Who opens the device: the ids that the kernel's permission check takes.
struct ModelUser {
  unsigned uid = 0;  // root passes whatever the node's bits
  unsigned gid = 0;
  std::vector<unsigned> groups;  // supplementary
};

struct RequestCounts {
  int list = 0, info = 0, read = 0, write = 0;
  int total() const { return list + info + read + write; }
};

class Model final : public System {
 public:
  std::map<int, ModelCard> cards;
  ModelUser user;  // root

  // What the program wrote, and how many write calls it made per stream.
  std::string out, err;
  std::string both;  // both streams in the order written
  int outWrites = 0, errWrites = 0;
  int stdoutError = 0;         // every write to standard output fails with it, or
  int stdoutErrorAt = 0;       // when nonzero only the write to it of this number (from 1)
  std::size_t writeLimit = 0;  // when nonzero, a write takes at most this many bytes
  int interruptWrites = 0;     // the next this many writes fail with EINTR

  RequestCounts requests;
  std::vector<elemValue> sent;  // records of accepted ELEM_WRITE requests
  int closes = 0;

  ModelCard& card(int number) { return cards[number]; }

  // Each open gives a descriptor of its own; closing one releases its claims. The
  // node's bits decide it, as the flags' access mode asks; no request checks that mode
  // later, as the driver's do not (sound/core/control.c).
  int open(const char* path, int flags) override;
  int ioctl(int fd, unsigned long request, void* record) override;
  int close(int fd) override;
  long write(int fd, const void* data, std::size_t size) override;

 private:
  ModelCard* cardOf(int fd);
  int list(ModelCard& card, elemList& list);
  int info(ModelCard& card, elemInfo& info);
  int read(ModelCard& card, elemValue& value);
  int writeValue(ModelCard& card, int fd, elemValue& value);
  int lock(ModelCard& card, int fd, const elemID& id);

  std::map<int, int> openCards_;  // the card of each open descriptor
  int stdoutCalls_ = 0;           // writes to standard output, whatever their result
  int nextFd_ = 10;
};

// One whole run of the program: its arguments (after the program's name) in; the
// status and both streams out.
struct Outcome {
  int status;
  std::string out;
  std::string err;
  bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Outcome& run);

// Runs the program on system with args after the program's name; returns the status.
int runWith(System& system, const std::vector<std::string>& args);
Outcome runKorvel(Model& model, const std::vector<std::string>& args);

// The arguments of a case as its failure message shows them: "[-D][1][Master]".
std::string label(const std::vector<std::string>& args);

}  // namespace korvel::test
