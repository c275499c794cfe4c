// The floor of a listing: what no listing of card 0 can do without. It makes a
// listing's requests through korvel's own system interface (the count, the
// identities, ELEM_INFO and ELEM_READ per element, one ELEM_INFO per enumerated
// value) and one write per row, of the identity's bytes, with no formatting at all.
// The benchmark times korvel against it in one boot (bench/run.sh).
#include <fcntl.h>

#include <cstdint>

#include "abi.hpp"
#include "system.hpp"

namespace {

using namespace korvel;

// Room for more identities than the benchmark's card has; pages left untouched are
// never made resident.
constexpr std::uint32_t kMostElements = 8192;
elemID ids[kMostElements];
elemList list;
elemInfo info, item;
elemValue value;

}  // namespace

int main() {
  RealSystem system;
  int fd = system.open("/dev/snd/controlC0", O_RDWR | O_CLOEXEC);
  if (fd < 0) return 1;
  if (system.ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LIST, &list) < 0 || list.count > kMostElements)
    return 1;
  list.space = list.count;
  setPids(list, ids);
  if (system.ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LIST, &list) < 0) return 1;
  system.write(1, &list, sizeof list.count);
  for (std::uint32_t i = 0; i < list.used; ++i) {
    info.id = ids[i];
    if (system.ioctl(fd, SNDRV_CTL_IOCTL_ELEM_INFO, &info) < 0) return 1;
    value.id = ids[i];
    if (system.ioctl(fd, SNDRV_CTL_IOCTL_ELEM_READ, &value) < 0) return 1;
    if (info.type == SNDRV_CTL_ELEM_TYPE_ENUMERATED) {
      for (std::uint32_t k = 0; k < info.count && k < 128; ++k) {
        item.id = ids[i];
        item.value.enumerated.item = value.value.enumerated[k];
        if (system.ioctl(fd, SNDRV_CTL_IOCTL_ELEM_INFO, &item) < 0) return 1;
      }
    }
    if (system.write(1, &ids[i], sizeof ids[i]) < 0) return 1;
  }
  system.close(fd);
  return 0;
}
