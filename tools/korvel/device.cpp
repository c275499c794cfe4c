#include "device.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "format.hpp"
#include "hot.hpp"

namespace korvel {

CardPath::CardPath(int card) {
  // The number as %d writes it, in place, in the few bytes that a path takes.
  constexpr std::string_view kPrefix = "/dev/snd/controlC";
  char* end = putDecimal(copyShort(text_, kPrefix.data(), kPrefix.size()), card);
  *end = '\0';
  size_ = static_cast<std::size_t>(end - text_);
}

Result<Device> openCard(System& system, int card) {
  int fd = system.open(CardPath(card).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Failure{Request::Open, -fd, static_cast<std::uint32_t>(card)};
  return Device{system, fd};
}

[[gnu::noinline]] Result<void> requestFailed(Request request, int number, const elemID* id,
                                             std::uint32_t item) {
  return Failure{request, number, id ? id->Numid : 0, item};
}

Result<std::uint32_t> getElemCount(const Device& device) {
  auto list = zeroed<elemList>();
  if (auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_LIST, &list, Request::ListCount); !r)
    return r.error();
  return list.count;
}

Result<ElemIDs> getElemIDs(const Device& device, std::uint32_t count) {
  if (count == 0) return ElemIDs{};
  // The count comes from the driver: an absurd one must fail, not end the process. The
  // pages come zeroed, and those that the kernel does not fill are never touched.
  std::size_t bytes;
  void* pages = __builtin_mul_overflow(count, sizeof(elemID), &bytes) ? nullptr : mapPages(bytes);
  if (!pages) return Failure{Request::ListIds, ENOMEM};
  auto* ids = static_cast<elemID*>(pages);
  ElemIDs owned(ids, count);  // unmapped on every path from here
  auto list = zeroed<elemList>();
  list.space = count;
  setPids(list, ids);
  if (auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_LIST, &list, Request::ListIds); !r)
    return r.error();
  owned.truncate(list.used);
  return owned;
}

// A listing's enumerated slots ask it: it lies on the rows' page.
KORVEL_ROW_PATH Result<std::string_view> getEnumItemName(const Device& device, const elemID& id,
                                                         std::uint32_t item, elemInfo& record) {
  addressTo(record, id);
  record.value.enumerated.item = item;
  if (auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_INFO, &record, Request::ItemInfo, &id, item); !r)
    return r.error();
  return itemName(record);
}

}  // namespace korvel
