// Board helper of the completion test: adds one user-defined control whose name the
// test card lacks (quotes, shell characters), a switch or, with items, an
// enumeration set to its first item.
//
//   addctl CARD NAME [ITEM...]
#include <sound/asound.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    (void)fprintf(stderr, "usage: addctl CARD NAME [ITEM...]\n");
    return 2;
  }
  int card = atoi(argv[1]);
  int fd = e2e::openCard(card);
  snd_ctl_elem_info info;
  memset(&info, 0, sizeof info);
  info.id.iface = SNDRV_CTL_ELEM_IFACE_MIXER;
  strncpy(reinterpret_cast<char*>(info.id.name), argv[2], sizeof info.id.name - 1);
  info.access = SNDRV_CTL_ELEM_ACCESS_READWRITE;
  info.count = 1;
  std::string items;
  for (int i = 3; i < argc; ++i) items.append(argv[i], strlen(argv[i]) + 1);
  if (argc > 3) {
    info.type = SNDRV_CTL_ELEM_TYPE_ENUMERATED;
    info.value.enumerated.items = static_cast<unsigned>(argc - 3);
    info.value.enumerated.names_ptr = reinterpret_cast<uintptr_t>(items.data());
    info.value.enumerated.names_length = static_cast<unsigned>(items.size());
  } else {
    info.type = SNDRV_CTL_ELEM_TYPE_BOOLEAN;
    info.value.integer.max = 1;
  }
  if (fd < 0 || ioctl(fd, SNDRV_CTL_IOCTL_ELEM_ADD, &info) < 0) {
    (void)fprintf(stderr, "addctl: %s %s: %s\n", e2e::controlPath(card).text, argv[2],
                  strerror(errno));
    return 1;
  }
  close(fd);
  return 0;
}
