/*
 * Models sound control devices in memory, so that the program can run without a kernel driver.
 * open turns a device path into a descriptor for a card, ioctl uses that descriptor to find the
 * card and passes the record to list, info, read, writeValue or lock, and close gives up the
 * descriptor with its locks. Failures that a test has set on a card, an element or the output come
 * back as negative errno values. write collects both output streams, and runWith and runKorvel
 * start the program on top of it all.
 */
#include "model.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "commands.hpp"
#include "numbers.hpp"

namespace korvel::test {

namespace {

constexpr std::uint32_t kAccessRead = 1, kAccessWrite = 2;
constexpr std::string_view kDevicePrefix = "/dev/snd/controlC";

// The argument order matters: a is the identity asked for, b the one stored. A nonzero number in a
// decides alone, whatever its other fields hold; only with 0 are the remaining fields compared.
// Names are compared over the whole field, so bytes after a NUL count too.
bool sameIdentity(const elemID& a, const elemID& b) {
  if (a.Numid != 0) return a.Numid == b.Numid;
  return a.Iface == b.Iface && a.Device == b.Device && a.Subdevice == b.Subdevice &&
         std::memcmp(a.Name, b.Name, kNameBytes) == 0 && a.Index == b.Index;
}

// If two elements share an identity, the first in card order answers.
ModelElement* find(ModelCard& card, const elemID& id) {
  for (ModelElement& e : card.elements)
    if (sameIdentity(id, e.id)) return &e;
  return nullptr;
}

// Bytes of the value area that hold count slots of the type.
std::size_t valueBytes(const ModelElement& e) {
  std::size_t slot;
  switch (e.type) {
    case SNDRV_CTL_ELEM_TYPE_BOOLEAN:
    case SNDRV_CTL_ELEM_TYPE_INTEGER:
      slot = sizeof(long);
      break;
    case SNDRV_CTL_ELEM_TYPE_ENUMERATED:
      slot = 4;
      break;
    case SNDRV_CTL_ELEM_TYPE_BYTES:
      slot = 1;
      break;
    case SNDRV_CTL_ELEM_TYPE_INTEGER64:
      slot = 8;
      break;
    // The remaining types have no slot size here, so their whole value area is copied whatever the
    // count.
    default:
      return sizeof e.values;
  }
  // Three enumerated slots give 12 bytes. The cap keeps the copies in read and writeValue inside
  // the value area even when a test raises count far beyond it.
  return std::min(sizeof e.values, slot * e.count);
}

// The kernel's check of an open (generic_permission): the owner's bits for the owner,
// else the group's for a member of the node's group, else the others'; root passes.
// The access mode asks to read, write or both, and 3, for requests alone, both.
bool permits(const ModelCard& card, const ModelUser& user, int flags) {
  if (user.uid == 0) return true;
  constexpr unsigned kAsked[] = {04, 02, 06, 06};  // by O_ACCMODE
  // On Linux O_RDONLY, O_WRONLY and O_RDWR are 0, 1 and 2, so the masked flags index the table
  // directly.
  const unsigned asked = kAsked[flags & O_ACCMODE];
  const bool member =
      user.gid == card.group || std::count(user.groups.begin(), user.groups.end(), card.group) > 0;
  // Exactly one class is consulted: an owner whose own bits are missing is refused even if the
  // group's would allow it. With mode 0640, a group member asking to read and write gets shift 3,
  // and 4 & 6 is not 6, so the open fails.
  const unsigned shift = user.uid == card.owner ? 6 : member ? 3 : 0;
  return (card.mode >> shift & asked) == asked;
}

}  // namespace

// Clearing the field first matters because sameIdentity compares all of it. A longer name is cut,
// and one that fills the field has no closing NUL.
void setName(elemID& id, std::string_view name) {
  std::memset(id.Name, 0, kNameBytes);
  std::memcpy(id.Name, name.data(), std::min(name.size(), kNameBytes));
}

ModelElement& ModelCard::add(std::uint32_t type, std::string_view name, std::uint32_t count) {
  ModelElement& e = elements.emplace_back();
  // Taken after the element was added, so numbering starts at 1. The number 0 must stay unused,
  // since sameIdentity reads it as "no number given".
  e.id.Numid = static_cast<std::uint32_t>(elements.size());
  e.id.Iface = 2;  // mixer
  setName(e.id, name);
  e.type = type;
  e.count = count;
  return e;
}

// The number of values becomes the count, and they must fit the value area, since the loop writes
// one slot for each. A test that wants a larger count raises it on the returned element.
ModelElement& ModelCard::boolean(std::string_view name, std::vector<long> values) {
  ModelElement& e = add(SNDRV_CTL_ELEM_TYPE_BOOLEAN, name, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) e.values.integer[i] = values[i];
  return e;
}

ModelElement& ModelCard::integer(std::string_view name, std::vector<long> values) {
  ModelElement& e = add(SNDRV_CTL_ELEM_TYPE_INTEGER, name, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) e.values.integer[i] = values[i];
  return e;
}

ModelElement& ModelCard::enumerated(std::string_view name, std::vector<std::string> items,
                                    std::vector<std::uint32_t> selected) {
  // The count comes from the selection, not from the items: {"x", "y"} with {0, 1, 1} makes three
  // slots that choose among two names. Selections are stored unchecked, so one past the last item
  // can be set up.
  ModelElement& e = add(SNDRV_CTL_ELEM_TYPE_ENUMERATED, name, selected.size());
  e.items = std::move(items);
  for (std::size_t i = 0; i < selected.size(); ++i) e.values.enumerated[i] = selected[i];
  return e;
}

ModelElement& ModelCard::bytes(std::string_view name, std::vector<unsigned char> values) {
  ModelElement& e = add(SNDRV_CTL_ELEM_TYPE_BYTES, name, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) e.values.bytes[i] = values[i];
  return e;
}

ModelElement& ModelCard::integer64(std::string_view name, std::vector<std::int64_t> values) {
  ModelElement& e = add(SNDRV_CTL_ELEM_TYPE_INTEGER64, name, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) e.values.integer64[i] = values[i];
  return e;
}

int Model::open(const char* path, int flags) {
  std::string_view p(path);
  if (p.substr(0, kDevicePrefix.size()) != kDevicePrefix) return -ENOENT;
  auto number = readSigned32(p.substr(kDevicePrefix.size()));
  // Presence is tested with count because operator[] in the lines below would create a missing
  // card.
  if (!number || !cards.count(*number) || *number < 0) return -ENOENT;
  if (int e = cards[*number].openError) return -e;
  if (!permits(cards[*number], user, flags)) return -EACCES;
  // Numbers only go up, so a closed descriptor is not handed out again and later use of it gives
  // EBADF.
  openCards_[nextFd_] = *number;
  return nextFd_++;
}

ModelCard* Model::cardOf(int fd) {
  auto it = openCards_.find(fd);
  return it == openCards_.end() ? nullptr : &cards[it->second];
}

int Model::ioctl(int fd, unsigned long request, void* record) {
  ModelCard* card = cardOf(fd);
  if (!card) return -EBADF;
  // Handled before the counters, so a lock taken by a test neither shows in the request counts nor
  // moves the goneAt point.
  if (request == kElemLock) return lock(*card, fd, *static_cast<const elemID*>(record));
  int* counter = request == SNDRV_CTL_IOCTL_ELEM_LIST    ? &requests.list
                 : request == SNDRV_CTL_IOCTL_ELEM_INFO  ? &requests.info
                 : request == SNDRV_CTL_IOCTL_ELEM_READ  ? &requests.read
                 : request == SNDRV_CTL_IOCTL_ELEM_WRITE ? &requests.write
                                                         : nullptr;
  // The null counter doubles as the check for a known request; an unknown one is refused without
  // being counted.
  if (!counter) return -ENOTTY;
  ++*counter;
  // The current request is already counted, so goneAt = 3 makes the third request and those after
  // it fail.
  if (card->goneAt > 0 && requests.total() >= card->goneAt) return -ENODEV;
  switch (request) {
    case SNDRV_CTL_IOCTL_ELEM_LIST:
      return list(*card, *static_cast<elemList*>(record));
    case SNDRV_CTL_IOCTL_ELEM_INFO:
      return info(*card, *static_cast<elemInfo*>(record));
    case SNDRV_CTL_IOCTL_ELEM_READ:
      return read(*card, *static_cast<elemValue*>(record));
    // Only the write request can reach this, because the counter check has let just four kinds
    // through.
    default:
      return writeValue(*card, fd, *static_cast<elemValue*>(record));
  }
}

int Model::list(ModelCard& card, elemList& list) {
  // A request with no space only asks for the count, so each of the two listing steps can be made
  // to fail separately.
  if (list.space == 0 && card.listCountError) return -card.listCountError;
  if (list.space > 0 && card.listIdsError) return -card.listIdsError;
  list.count = card.countShown.value_or(static_cast<std::uint32_t>(card.elements.size()));
  list.used = 0;
  // idsAnswered can lower the number of identities below the space offered, but not raise it past
  // the caller's buffer.
  std::size_t limit = std::min<std::size_t>(list.space, card.idsAnswered.value_or(list.space));
  // used counts what was really copied and may fall short of count: with countShown = 3 and one
  // element, count is 3 and used is 1.
  for (std::size_t i = list.offset; i < card.elements.size() && list.used < limit; ++i)
    list.pids[list.used++] = card.elements[i].id;
  return 0;
}

int Model::info(ModelCard& card, elemInfo& info) {
  ModelElement* e = find(card, info.id);
  if (!e) return -ENOENT;
  if (e->infoError) return -e->infoError;
  // Looked up by the item number as asked, before it is limited below, and for any type. An error
  // set for item 0 therefore also hits a plain info request whose item field is 0.
  if (auto it = e->itemErrors.find(info.value.enumerated.item); it != e->itemErrors.end())
    return -it->second;
  // The full identity goes back, so a caller that asked by name learns the number and the other
  // way round.
  info.id = e->id;
  info.type = e->type;
  info.access = (e->readable ? kAccessRead : 0) | (e->writable ? kAccessWrite : 0);
  info.count = e->count;
  if (e->type == SNDRV_CTL_ELEM_TYPE_ENUMERATED) {
    auto& en = info.value.enumerated;
    en.items = static_cast<std::uint32_t>(e->items.size());
    std::memset(en.name, 0, sizeof en.name);
    // Without items, en.items - 1 would wrap round to the largest unsigned number. An item name
    // that fills its field is copied without a closing NUL.
    if (!e->items.empty()) {
      // The kernel answers the last item for any number past it.
      en.item = std::min<std::uint32_t>(en.item, en.items - 1);
      const std::string& name = e->items[en.item];
      std::memcpy(en.name, name.data(), std::min(name.size(), sizeof en.name));
    }
  }
  return 0;
}

int Model::read(ModelCard& card, elemValue& value) {
  ModelElement* e = find(card, value.id);
  if (!e) return -ENOENT;
  if (!e->readable) return -EPERM;
  if (e->readError) return -e->readError;
  value.id = e->id;
  // Only the bytes of the element's slots are written; the rest of the caller's value area keeps
  // what it held.
  std::memcpy(&value.value, &e->values, valueBytes(*e));
  return 0;
}

namespace {

// An integer as the driver takes it; nothing when it refuses the value.
std::optional<long> integerTaken(const ModelElement& e, long v) {
  using Out = ModelElement::OutOfRange;
  // Narrowing comes before the range check, as a driver with a 32-bit field would see the value:
  // with kUint32, -1 becomes 4294967295 and then clamps to the upper bound, not the lower.
  std::int64_t taken = v;
  if (e.width == ModelElement::Width::kInt32) taken = static_cast<std::int32_t>(v);
  if (e.width == ModelElement::Width::kUint32) taken = static_cast<std::uint32_t>(v);
  if (!e.range || (taken >= e.range->first && taken <= e.range->second))
    return static_cast<long>(taken);
  switch (e.outOfRange) {
    case Out::kRefuse:
      return std::nullopt;
    case Out::kClamp:
      return static_cast<long>(std::clamp<std::int64_t>(taken, e.range->first, e.range->second));
    case Out::kMask:
      // The upper bound serves as the mask and the lower is ignored: with 127, a value of 130
      // becomes 2.
      return static_cast<long>(taken & e.range->second);
    case Out::kStore:
      break;
  }
  return static_cast<long>(taken);
}

// An item as the driver takes it; nothing when it refuses it.
std::optional<std::uint32_t> itemTaken(const ModelElement& e, std::uint32_t item) {
  using Out = ModelElement::OutOfRange;
  if (item < e.items.size()) return item;
  // An element without items refuses every number under every policy, which also keeps size() - 1
  // below from wrapping.
  if (e.items.empty()) return std::nullopt;
  switch (e.outOfRange) {
    case Out::kRefuse:
      return std::nullopt;
    case Out::kClamp:
      return static_cast<std::uint32_t>(e.items.size() - 1);
    case Out::kMask: {
      // Grows to the smallest run of one bits that covers the last index: five items give 7, so
      // item 9 becomes 1. Item 13 becomes 5, still past the last, as masking alone does not
      // guarantee a valid item.
      std::uint32_t mask = 0;
      while (mask < e.items.size() - 1) mask = mask << 1 | 1;
      return item & mask;
    }
    case Out::kStore:
      break;
  }
  return item;
}

}  // namespace

int Model::writeValue(ModelCard& card, int fd, elemValue& value) {
  ModelElement* e = find(card, value.id);
  if (!e) return -ENOENT;
  // A lock stops other descriptors only; the one that holds it may still write.
  if (!e->writable || (e->lockedBy != 0 && e->lockedBy != fd)) return -EPERM;
  if (e->writeError) return -e->writeError;
  const std::uint32_t slots = std::min<std::uint32_t>(e->count, 128);
  // Adjustments go into a copy, so that sent keeps exactly what the program passed while the
  // element stores what the driver made of it.
  decltype(elemValue::value) taken = value.value;
  for (std::uint32_t i = 0; i < slots; ++i) {
    if (e->type == SNDRV_CTL_ELEM_TYPE_ENUMERATED) {
      auto item = itemTaken(*e, value.value.enumerated[i]);
      // Both sent and the element are updated only after the loop, so a refusal at any slot leaves
      // no partial write behind.
      if (!item) return -EINVAL;
      taken.enumerated[i] = *item;
    } else if (e->type == SNDRV_CTL_ELEM_TYPE_INTEGER) {
      auto v = integerTaken(*e, value.value.integer[i]);
      if (!v) return -EINVAL;
      taken.integer[i] = *v;
    }
  }
  sent.push_back(value);
  std::memcpy(&e->values, &taken, valueBytes(*e));
  return 0;
}

int Model::lock(ModelCard& card, int fd, const elemID& id) {
  ModelElement* e = find(card, id);
  if (!e) return -ENOENT;
  // Even the holder is refused a second lock. Since 0 marks an unlocked element, descriptors must
  // be nonzero for locks to work.
  if (e->lockedBy != 0) return -EBUSY;
  e->lockedBy = fd;
  return 0;
}

int Model::close(int fd) {
  // Counted before the descriptor is checked, so closing an unknown one still shows up in closes.
  ++closes;
  ModelCard* card = cardOf(fd);
  if (!card) return -EBADF;
  for (ModelElement& e : card->elements)
    if (e.lockedBy == fd) e.lockedBy = 0;
  openCards_.erase(fd);
  return 0;
}

long Model::write(int fd, const void* data, std::size_t size) {
  if (fd != 1 && fd != 2) return -EBADF;
  // Interruptions hit either stream and come before stdoutCalls_ is raised, so they do not shift
  // the call that stdoutErrorAt selects.
  if (interruptWrites > 0) {
    --interruptWrites;
    return -EINTR;
  }
  if (fd == 1) {
    ++stdoutCalls_;
    if (stdoutError && (stdoutErrorAt == 0 || stdoutCalls_ == stdoutErrorAt)) return -stdoutError;
  }
  // A writeLimit of 0 means no limit; otherwise the call is cut short and the caller must send the
  // rest. Each accepted piece counts as a write of its own.
  std::size_t n = writeLimit ? std::min(size, writeLimit) : size;
  (fd == 1 ? out : err).append(static_cast<const char*>(data), n);
  both.append(static_cast<const char*>(data), n);
  ++(fd == 1 ? outWrites : errWrites);
  return static_cast<long>(n);
}

std::ostream& operator<<(std::ostream& os, const Outcome& run) {
  return os << "status " << run.status << "\n--- stdout\n" << run.out << "--- stderr\n" << run.err;
}

int runWith(System& system, const std::vector<std::string>& args) {
  // The pointers borrow from args, which outlives the call. The list has no closing null pointer,
  // so the program must rely on the count.
  std::vector<const char*> argv{"korvel"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return korvel::run(system, static_cast<int>(argv.size()), argv.data());
}

Outcome runKorvel(Model& model, const std::vector<std::string>& args) {
  int status = runWith(model, args);
  // Returns all the model has collected, so a second run on the same model also carries the first
  // one's output unless the test clears it.
  return {status, model.out, model.err};
}

// Brackets keep empty arguments and spaces visible: {"Card0 Switch", ""} gives "[Card0 Switch][]".
std::string label(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += "[" + a + "]";
  return s;
}

}  // namespace korvel::test
