// The saved state of the boards' cards: a record per readable, writable element, as
// the helpers write it and read it back, on one board and in one ABI.
#pragma once

#include <sound/asound.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "control.hpp"

namespace e2e {

struct Saved {
  int card;
  snd_ctl_elem_value value;
};

constexpr int kEveryCard = -1;

// Writes the values saved in FILE back, of every card or of CARD alone; false, with
// errno set and WHAT naming the file or the element, when a step fails.
inline bool restoreState(const char* file, int card, const char** what) {
  FILE* f = fopen(file, "rb");
  *what = file;
  if (!f) return false;
  static Saved s;  // static, as WHAT may point into them
  static ControlPath path;
  int opened = -1, fd = -1;
  bool ok = true;
  while (ok && fread(&s, sizeof s, 1, f) == 1) {
    if (card != kEveryCard && s.card != card) continue;
    if (s.card != opened) {
      if (fd >= 0) close(fd);
      opened = s.card;
      path = controlPath(opened);
      fd = openCard(opened);
    }
    *what = fd < 0 ? path.text : reinterpret_cast<const char*>(s.value.id.name);
    ok = fd >= 0 && ioctl(fd, SNDRV_CTL_IOCTL_ELEM_WRITE, &s.value) == 0;
  }
  if (fd >= 0) close(fd);
  fclose(f);
  return ok;
}

}  // namespace e2e
