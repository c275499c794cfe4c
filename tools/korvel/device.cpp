#include "device.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "messages.hpp"
#include "text.hpp"

namespace korvel {

Result<Device> openCard(System& system, int card) {
  // The path in place, the number as %d writes it: a buffer of its own would be the
  // heap's first pages, taken and given back at once.
  constexpr std::string_view kPrefix = "/dev/snd/controlC";
  char path[kPrefix.size() + kMostDecimalBytes + 1];
  char* end = putDecimal(copyShort(path, kPrefix.data(), kPrefix.size()), card);
  *end = '\0';
  int fd = system.open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::string_view shown(path, static_cast<std::size_t>(end - path));
    return Error{formatError(msg::kOpen, {shown, Error::fromErrno(-fd)}), -fd};
  }
  return Device{system, fd};
}

Result<void> requestFailed(int number) { return Error::fromErrno(number); }

Result<std::uint32_t> getElemCount(const Device& device) {
  auto list = zeroed<elemList>();
  if (auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_LIST, &list); !r) return r.error();
  return list.count;
}

Result<ElemIDs> getElemIDs(const Device& device, std::uint32_t count) {
  if (count == 0) return ElemIDs{};
  // The count comes from the driver: an absurd one must fail, not end the process. calloc
  // reports failure as a value under every runtime, and leaves the pages that the kernel
  // does not fill untouched.
  auto* ids = static_cast<elemID*>(std::calloc(count, sizeof(elemID)));
  if (!ids) return Error::fromErrno(ENOMEM);
  ElemIDs owned(ids, count);  // freed on every path from here
  auto list = zeroed<elemList>();
  list.space = count;
  setPids(list, ids);
  if (auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_LIST, &list); !r) return r.error();
  owned.truncate(list.used);
  return owned;
}

Result<void> getElemInfo(const Device& device, const elemID& id, elemInfo& info) {
  addressTo(info, id);
  return ioctl(device, SNDRV_CTL_IOCTL_ELEM_INFO, &info);
}

Result<void> getElemValue(const Device& device, const elemID& id, elemValue& value) {
  addressTo(value, id);
  return ioctl(device, SNDRV_CTL_IOCTL_ELEM_READ, &value);
}

Result<std::string_view> getEnumItemName(const Device& device, const elemID& id, std::uint32_t item,
                                         elemInfo& record) {
  addressTo(record, id);
  record.value.enumerated.item = item;
  if (auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_INFO, &record); !r) return r.error();
  return itemName(record);
}

Error itemRequestError(const elemID& id, std::uint32_t item, const Error& error) {
  return {formatError(msg::kItemInfo, {id.Numid, item, error}), error.number};
}

}  // namespace korvel
