#include "hostile.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "values.hpp"

namespace korvel::fuzz {

namespace {

constexpr std::string_view kDevicePrefix = "/dev/snd/controlC";
constexpr int kCardFd = 3;

// Counts at which a listing or a dump stays fast; a count between kMaxElements and
// kAbsurdCount would make a run slow without reaching anything new. From kAbsurdCount
// on, the identities' pages (64 bytes each) may be refused or mapped, as the machine's
// memory allows: mapped, only those of the answer's few identities are touched.
constexpr std::uint32_t kMaxElements = 64;
constexpr std::uint32_t kAbsurdCount = 1u << 26;
constexpr std::uint32_t kMaxItems = 256;

// Numbers near the edges of the tables and types, picked by one byte of input.
constexpr std::uint32_t kNumbers[] = {
    0,   1,   2,   3,   4,   5,   6,   7,          63,         64,         65,        127,
    128, 129, 255, 256, 511, 512, 513, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

bool allZero(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  return std::all_of(p, p + size, [](unsigned char b) { return b == 0; });
}

// Whether every byte of a record from offset to its end is zero.
template <class Record>
bool zeroFrom(const Record& record, std::size_t offset) {
  return allZero(reinterpret_cast<const unsigned char*>(&record) + offset, sizeof record - offset);
}

// The size of one value slot of a type that can be written.
std::optional<std::size_t> writableSlot(std::uint32_t type) {
  switch (type) {
    case SNDRV_CTL_ELEM_TYPE_BOOLEAN:
    case SNDRV_CTL_ELEM_TYPE_INTEGER:
      return sizeof(long);
    case SNDRV_CTL_ELEM_TYPE_ENUMERATED:
      return sizeof(std::uint32_t);
    default:
      return std::nullopt;
  }
}

}  // namespace

void violated(std::string_view what, std::string_view detail) {
  (void)std::fprintf(stderr, "korvel_fuzz: %.*s\n%.*s\n", static_cast<int>(what.size()),
                     what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

HostileSystem::HostileSystem(FuzzedDataProvider& input, std::span<const std::string> words)
    : input_(input), words_(words) {}

std::uint32_t HostileSystem::number() {
  auto pick = input_.ConsumeIntegral<std::uint8_t>();
  if (pick < std::size(kNumbers)) return kNumbers[pick];
  return input_.ConsumeIntegral<std::uint32_t>();
}

// What a failed system call can carry: 1 to 4095.
int HostileSystem::errorNumber() {
  auto pick = input_.ConsumeIntegral<std::uint8_t>();
  if (pick < 255) return pick + 1;
  return input_.ConsumeIntegralInRange(256, 4095);
}

void HostileSystem::fillBytes(unsigned char* bytes, std::size_t size) {
  switch (input_.ConsumeIntegral<std::uint8_t>() % 4) {
    case 1: {  // one 32-bit word repeated: the same slot value everywhere
      std::uint32_t word = number();
      for (std::size_t i = 0; i + sizeof word <= size; i += sizeof word)
        std::memcpy(bytes + i, &word, sizeof word);
      break;
    }
    case 2: {
      auto data =
          input_.ConsumeBytes<unsigned char>(input_.ConsumeIntegralInRange<std::size_t>(0, size));
      std::copy(data.begin(), data.end(), bytes);
      break;
    }
    default:  // left as sent
      break;
  }
}

void HostileSystem::fillName(unsigned char* name, std::size_t size) {
  switch (input_.ConsumeIntegral<std::uint8_t>() % 4) {
    case 1: {  // a word of the command line, cut to the field
      if (words_.empty()) break;
      const std::string& word =
          words_[input_.ConsumeIntegralInRange<std::size_t>(0, words_.size() - 1)];
      std::fill_n(name, size, 0);
      std::copy_n(word.data(), std::min(word.size(), size), name);
      break;
    }
    case 2: {  // every byte used, none of them NUL
      auto data = input_.ConsumeBytes<unsigned char>(size);
      data.resize(size, 0xFF);
      std::replace(data.begin(), data.end(), static_cast<unsigned char>(0),
                   static_cast<unsigned char>(0xC0));
      std::copy(data.begin(), data.end(), name);
      break;
    }
    case 3: {
      std::string text = input_.ConsumeRandomLengthString(size);
      std::fill_n(name, size, 0);
      std::copy_n(text.data(), std::min(text.size(), size), name);
      break;
    }
    default:  // left as sent
      break;
  }
}

void HostileSystem::fillIdentity(elemID& id) {
  if (input_.ConsumeIntegral<std::uint8_t>() % 2 == 0) return;  // left as sent
  id.Numid = number();
  id.Iface = number();
  id.Device = number();
  id.Subdevice = number();
  fillName(id.Name, kNameBytes);
  id.Index = number();
}

int HostileSystem::open(const char* path, int flags) {
  std::string_view p(path);
  std::string_view card = p.substr(std::min(p.size(), kDevicePrefix.size()));
  if (card.starts_with('-')) card.remove_prefix(1);
  if (!p.starts_with(kDevicePrefix) || card.empty() ||
      !std::all_of(card.begin(), card.end(), [](char c) { return c >= '0' && c <= '9'; }))
    violated("open of a path that is no card's control device", p);
  if ((flags & O_ACCMODE) != O_RDWR) violated("control device not opened for reading and writing");
  if (fd_) violated("control device opened twice");
  if (input_.ConsumeIntegral<std::uint8_t>() >= 0xF0) return -errorNumber();
  fd_ = kCardFd;
  return kCardFd;
}

int HostileSystem::ioctl(int fd, unsigned long request, void* record) {
  if (!fd_ || fd != *fd_) violated("request on a descriptor that is not the open card");
  // On a card that went away no request can succeed; the run must have ended.
  if (goneAtErr) violated("request after the card went away");
  // Every request record starts zeroed; only the fields a request needs are set.
  switch (request) {
    case SNDRV_CTL_IOCTL_ELEM_LIST: {
      const auto& l = *static_cast<const elemList*>(record);
      if (l.offset != 0 || l.used != 0 || l.count != 0 || !allZero(l.reserved, sizeof l.reserved) ||
          (l.space == 0) != (l.pids == nullptr))
        violated("ELEM_LIST request not as built from a zeroed record");
      break;
    }
    case SNDRV_CTL_IOCTL_ELEM_INFO: {
      auto i = *static_cast<const elemInfo*>(record);
      i.value.enumerated.item = 0;
      if (!zeroFrom(i, offsetof(elemInfo, type)))
        violated("ELEM_INFO request not as built from a zeroed record");
      break;
    }
    case SNDRV_CTL_IOCTL_ELEM_READ:
      if (!zeroFrom(*static_cast<const elemValue*>(record), offsetof(elemValue, indirect)))
        violated("ELEM_READ request not as built from a zeroed record");
      break;
    case SNDRV_CTL_IOCTL_ELEM_WRITE:
      checkWrite(*static_cast<const elemValue*>(record));
      break;
    default:
      violated("unknown request");
  }
  if (request == SNDRV_CTL_IOCTL_ELEM_LIST) listed_ = true;
  if (request == SNDRV_CTL_IOCTL_ELEM_INFO && !selected_)
    selectedId_ = static_cast<const elemInfo*>(record)->id;
  // A failing driver may still have scribbled over the record.
  auto fault = input_.ConsumeIntegral<std::uint8_t>();
  if (fault < 0xF0 || fault >= 0xF8) answer(request, record);
  if (fault >= 0xF0) {
    int error = errorNumber();
    if (error == ENODEV) {
      goneAtErr = err.size();
      goneAfterWrite = written_;
    }
    return -error;
  }
  if (request == SNDRV_CTL_IOCTL_ELEM_WRITE) written_ = true;
  if (request == SNDRV_CTL_IOCTL_ELEM_INFO && !selected_) {
    selected_ = *static_cast<const elemInfo*>(record);
    if (!listed_) selectedId_ = selected_->id;
  }
  return fault >= 0xE8 ? fault : 0;  // a driver's positive return is no error
}

void HostileSystem::checkWrite(const elemValue& value) {
  if (!selected_) violated("ELEM_WRITE without a described control");
  if (std::memcmp(&value.id, &selectedId_, sizeof value.id) != 0)
    violated("ELEM_WRITE addresses another element than the one selected");
  auto slot = writableSlot(selected_->type);
  if (!slot) violated("ELEM_WRITE for a type that cannot be written", typeName(selected_->type));
  std::size_t used = std::min(selected_->count, valueCapacity(selected_->type)) * *slot;
  if (value.indirect != 0 ||
      !allZero(reinterpret_cast<const unsigned char*>(&value.value) + used,
               sizeof value.value - used) ||
      !allZero(value.reserved, sizeof value.reserved))
    violated("ELEM_WRITE sends bytes outside the value area of the element's type and count");
}

void HostileSystem::answer(unsigned long request, void* record) {
  switch (request) {
    case SNDRV_CTL_IOCTL_ELEM_LIST: {
      auto& l = *static_cast<elemList*>(record);
      std::uint32_t space = l.space;
      l.count = number();
      if (l.count > kMaxElements && l.count < kAbsurdCount) l.count %= kMaxElements + 1;
      l.used = number();  // may well exceed space
      if (space >= kAbsurdCount && l.used > kMaxElements) l.used %= kMaxElements + 1;
      for (std::uint32_t i = 0; i < std::min(space, kMaxElements); ++i) fillIdentity(l.pids[i]);
      break;
    }
    case SNDRV_CTL_IOCTL_ELEM_INFO: {
      auto& i = *static_cast<elemInfo*>(record);
      fillIdentity(i.id);
      i.type = number();
      i.access = number();
      i.count = number();
      i.owner = static_cast<std::int32_t>(number());
      fillBytes(i.value.bytes, sizeof i.value.bytes);
      auto& en = i.value.enumerated;
      en.items = number() % (kMaxItems + 1);
      if (input_.ConsumeBool()) en.item = number();
      fillName(reinterpret_cast<unsigned char*>(en.name), kItemNameBytes);
      fillBytes(i.reserved, sizeof i.reserved);
      break;
    }
    case SNDRV_CTL_IOCTL_ELEM_READ: {
      auto& v = *static_cast<elemValue*>(record);
      fillIdentity(v.id);
      v.indirect = number();
      fillBytes(reinterpret_cast<unsigned char*>(&v.value), sizeof v.value);
      fillBytes(v.reserved, sizeof v.reserved);
      break;
    }
    default:  // ELEM_WRITE answers nothing but its result
      break;
  }
}

int HostileSystem::close(int fd) {
  if (!fd_ || fd != *fd_) violated("close of a descriptor that is not the open card");
  ++closes;
  return input_.ConsumeIntegral<std::uint8_t>() >= 0xF0 ? -errorNumber() : 0;
}

long HostileSystem::write(int fd, const void* data, std::size_t size) {
  if (fd != 1 && fd != 2) violated("write to a descriptor other than standard output or error");
  if (size == 0) violated("empty write");
  if (goneAtErr && fd == 1) violated("standard output written after the card went away");
  if (stdoutFailed && fd == 1) violated("standard output written after a write to it failed");
  std::size_t n = size;
  switch (input_.ConsumeIntegral<std::uint8_t>() % 8) {
    case 1:
      n = input_.ConsumeIntegralInRange<std::size_t>(1, size);
      break;
    case 2:
      return -EINTR;
    // Standard error that fails has nowhere to report it; only standard output does.
    case 3:
      if (fd != 1) break;
      stdoutFailed = 0;
      return 0;
    case 4: {
      if (fd != 1) break;
      int error = errorNumber();
      if (error != EINTR) stdoutFailed = error;  // an interrupted write is made again
      return -error;
    }
    default:
      break;
  }
  (fd == 1 ? out : err).append(static_cast<const char*>(data), n);
  writes.push_back({fd, n});
  return static_cast<long>(n);
}

}  // namespace korvel::fuzz
