// Operations on a card's control device: each is one request on fixed-size records.
// Failures come back as the request's error number, unchanged.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "abi32.hpp"
#include "result.hpp"
#include "system.hpp"

namespace korvel {

// An open control device: the descriptor and the seam it is reached through.
struct Device {
  System& system;
  int fd;
};

// Opens /dev/snd/controlC<card>; fails with "open <path>: <error>".
Result<Device> openCard(System& system, int card);

// Sends one request with its record; the record comes back as the kernel left it.
Result<void> ioctl(const Device& device, std::uint32_t request, void* record);

// The number of elements of the card (ELEM_LIST with no space).
Result<std::uint32_t> getElemCount(const Device& device);

// The identities of one listing, in the one array that grows with the card.
class ElemIDs {
 public:
  ElemIDs() = default;
  ElemIDs(elemID* ids, std::size_t size) : ids_(ids), size_(size) {}
  const elemID* begin() const { return ids_.get(); }
  const elemID* end() const { return ids_.get() + size_; }
  std::size_t size() const { return size_; }
  // Keeps only the first size identities: those the kernel filled.
  void truncate(std::size_t size) { size_ = std::min(size_, size); }

 private:
  struct Free {
    void operator()(elemID* ids) const { std::free(ids); }
  };
  std::unique_ptr<elemID, Free> ids_;
  std::size_t size_ = 0;
};

// The identities of up to count elements, in the kernel's order; no request for 0.
Result<ElemIDs> getElemIDs(const Device& device, std::uint32_t count);

Result<elemInfo> getElemInfo(const Device& device, const elemID& id);
Result<elemValue> getElemValue(const Device& device, const elemID& id);

// The name of one item of an enumerated element, up to its first NUL.
Result<std::string> getEnumItemName(const Device& device, const elemID& id, std::uint32_t item);

// The zeroed ELEM_INFO request for one item's name.
elemInfo enumItemRequest(const elemID& id, std::uint32_t item);

}  // namespace korvel
