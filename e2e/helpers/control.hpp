// A sound card's control device as every board helper opens it, lists and counts its
// elements and adds a switch to it: the one place that names the device and makes the
// two ELEM_LIST calls.
#pragma once

#include <fcntl.h>
#include <sound/asound.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace e2e {

// The device's path, held by value so that an error text may point into it.
struct ControlPath {
  char text[32];
};

inline ControlPath controlPath(int card) {
  ControlPath p;
  snprintf(p.text, sizeof p.text, "/dev/snd/controlC%d", card);
  return p;
}

// The card's control device opened for reading and writing, or -1 with errno set.
inline int openCard(int card) { return open(controlPath(card).text, O_RDWR | O_CLOEXEC); }

// The card's element count, or -errno.
inline long countOf(int fd) {
  snd_ctl_elem_list list;
  memset(&list, 0, sizeof list);
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LIST, &list) < 0) return -errno;
  return list.count;
}

// The element count of the card, its device opened for the count alone, or -errno.
inline long countOfCard(int card) {
  int fd = openCard(card);
  long n = fd < 0 ? -errno : countOf(fd);
  if (fd >= 0) close(fd);
  return n;
}

// The identities of every element into IDS; false with errno set when a listing fails.
inline bool listIds(int fd, std::vector<snd_ctl_elem_id>& ids) {
  long count = countOf(fd);
  if (count < 0) {
    errno = static_cast<int>(-count);
    return false;
  }
  ids.assign(static_cast<size_t>(count), snd_ctl_elem_id{});
  snd_ctl_elem_list list;
  memset(&list, 0, sizeof list);
  list.space = static_cast<unsigned>(ids.size());
  list.pids = ids.data();
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LIST, &list) < 0) return false;
  ids.resize(list.used);
  return true;
}

// Adds a user-defined mixer switch of the name FORMAT gives with N; false with errno
// set when the kernel refuses it.
inline bool addSwitch(int fd, const char* format, int n) {
  snd_ctl_elem_info info;
  memset(&info, 0, sizeof info);
  info.id.iface = SNDRV_CTL_ELEM_IFACE_MIXER;
  snprintf(reinterpret_cast<char*>(info.id.name), sizeof info.id.name, format, n);
  info.type = SNDRV_CTL_ELEM_TYPE_BOOLEAN;
  info.access = SNDRV_CTL_ELEM_ACCESS_READWRITE;
  info.count = 1;
  info.value.integer.max = 1;
  return ioctl(fd, SNDRV_CTL_IOCTL_ELEM_ADD, &info) == 0;
}

}  // namespace e2e
