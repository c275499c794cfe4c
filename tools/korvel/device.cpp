#include "device.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "messages.hpp"
#include "text.hpp"

namespace korvel {

Result<Device> openCard(System& system, int card) {
  std::string path = format("/dev/snd/controlC%d", {card});
  int fd = system.open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Error{format(msg::kOpen, {path, Error::fromErrno(-fd)}), -fd};
  return Device{system, fd};
}

Result<void> ioctl(const Device& device, std::uint32_t request, void* record) {
  int r = device.system.ioctl(device.fd, request, record);
  if (r < 0) return Error::fromErrno(-r);
  return {};
}

Result<std::uint32_t> getElemCount(const Device& device) {
  auto list = zeroed<elemList>();
  auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_LIST, &list);
  if (!r) return r.error();
  return list.count;
}

Result<ElemIDs> getElemIDs(const Device& device, std::uint32_t count) {
  if (count == 0) return ElemIDs{};
  // The count comes from the driver: an absurd one must fail, not end the process. calloc
  // reports failure as a value under every runtime (a sanitizer's operator new aborts
  // instead of throwing), and leaves the pages that the kernel does not fill untouched.
  auto* ids = static_cast<elemID*>(std::calloc(count, sizeof(elemID)));
  if (!ids) return Error::fromErrno(ENOMEM);
  ElemIDs owned(ids, count);  // freed on every path from here
  auto list = zeroed<elemList>();
  list.space = count;
  setPids(list, ids);
  auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_LIST, &list);
  if (!r) return r.error();
  owned.truncate(list.used);
  return owned;
}

namespace {

// Sends record, already addressed, and hands it back as the kernel left it.
template <class Record>
Result<Record> exchange(const Device& device, std::uint32_t request, Record record) {
  auto r = ioctl(device, request, &record);
  if (!r) return r.error();
  return record;
}

template <class Record>
Record addressedTo(const elemID& id) {
  auto record = zeroed<Record>();
  record.id = id;
  return record;
}

}  // namespace

Result<elemInfo> getElemInfo(const Device& device, const elemID& id) {
  return exchange(device, SNDRV_CTL_IOCTL_ELEM_INFO, addressedTo<elemInfo>(id));
}

Result<elemValue> getElemValue(const Device& device, const elemID& id) {
  return exchange(device, SNDRV_CTL_IOCTL_ELEM_READ, addressedTo<elemValue>(id));
}

elemInfo enumItemRequest(const elemID& id, std::uint32_t item) {
  auto info = addressedTo<elemInfo>(id);
  info.value.enumerated.item = item;
  return info;
}

Result<std::string> getEnumItemName(const Device& device, const elemID& id, std::uint32_t item) {
  auto info = exchange(device, SNDRV_CTL_IOCTL_ELEM_INFO, enumItemRequest(id, item));
  if (!info) return info.error();
  return std::string(itemName(*info));
}

}  // namespace korvel
