// Operations on a card's control device: each is one request on fixed-size records,
// filled in place in the caller's record. A failure names its request and comes back
// with the request's error number, unchanged.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include "abi.hpp"
#include "buffer.hpp"
#include "result.hpp"
#include "system.hpp"

namespace korvel {

// An open control device: the descriptor and the seam it is reached through.
struct Device {
  System& system;
  int fd;
};

// Whether a request failed because the card went away (unplugged, its driver unbound):
// then every request on the open device fails alike, and none can succeed again.
inline bool cardGone(const Failure& failure) { return failure.number == ENODEV; }

// The path of a card's control device, /dev/snd/controlC<card>, held by value.
class CardPath {
 public:
  explicit CardPath(int card);
  const char* c_str() const { return text_; }
  operator std::string_view() const { return {text_, size_}; }

 private:
  char text_[sizeof "/dev/snd/controlC-2147483648"];
  std::size_t size_;
};

// Opens the card's control device; fails as Request::Open.
Result<Device> openCard(System& system, int card);

// The failure of a request about the element id (if any) and item, that returned -number.
Result<void> requestFailed(Request request, int number, const elemID* id, std::uint32_t item);

// Sends one request with its record; the record comes back as the kernel left it, and
// a failure as request's, about the element id and item. Inline, as every row makes two
// or three; the failure is made out of line, where alone id is read.
inline Result<void> ioctl(const Device& device, std::uint32_t code, void* record, Request request,
                          const elemID* id = nullptr, std::uint32_t item = 0) {
  int r = ioctlThrough(device.system, device.fd, code, record);
  if (r < 0) return requestFailed(request, -r, id, item);
  return {};
}

// The number of elements of the card (ELEM_LIST with no space).
Result<std::uint32_t> getElemCount(const Device& device);

// The identities of one listing, in pages of their own sized by the card's count.
class ElemIDs {
 public:
  ElemIDs() = default;
  ElemIDs(elemID* ids, std::size_t size) : ids_(ids), size_(size), mapped_(size) {}
  ElemIDs(ElemIDs&& other) noexcept { *this = std::move(other); }
  ElemIDs& operator=(ElemIDs&& other) noexcept {
    std::swap(ids_, other.ids_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
    return *this;
  }
  ~ElemIDs() {
    if (ids_) unmapPages(ids_, mapped_ * sizeof(elemID));
  }

  const elemID* begin() const { return ids_; }
  const elemID* end() const { return ids_ + size_; }
  std::size_t size() const { return size_; }
  // Keeps only the first size identities: those the kernel filled.
  void truncate(std::size_t size) { size_ = std::min(size_, size); }

 private:
  elemID* ids_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // the identities that the pages hold
};

// The identities of up to count elements, in the kernel's order; no request for 0.
Result<ElemIDs> getElemIDs(const Device& device, std::uint32_t count);

// What the element id is, and its values: info and value are zeroed, addressed to id and
// left as the kernel answered. Inline, as ioctl() is: every row asks both.
inline Result<void> getElemInfo(const Device& device, const elemID& id, elemInfo& info) {
  addressTo(info, id);
  return ioctl(device, SNDRV_CTL_IOCTL_ELEM_INFO, &info, Request::ElemInfo, &id);
}
inline Result<void> getElemValue(const Device& device, const elemID& id, elemValue& value) {
  addressTo(value, id);
  return ioctl(device, SNDRV_CTL_IOCTL_ELEM_READ, &value, Request::ElemRead, &id);
}

// One item of an enumerated element: record is zeroed, addressed to id and item and
// left as the kernel answered; the name, up to its first NUL, lies in it.
Result<std::string_view> getEnumItemName(const Device& device, const elemID& id, std::uint32_t item,
                                         elemInfo& record);

}  // namespace korvel
