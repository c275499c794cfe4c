// Test helper for the boards: adds the user-defined controls of the test card and
// saves and restores the state of every card, so that each case starts alike; runs
// korvel as a user who is not root.
//
//   ctl add CARD       add the controls of card.hpp to CARD and give them their values
//   ctl save FILE      store the values of every readable, writable element
//   ctl restore FILE   write the stored values back
//   ctl info CARD      show each element's identity, type, access, range, value and
//                      items: the card as the model test sets it up
//   ctl lock CARD NAME claim the mixer element NAME of CARD (ELEM_LOCK), say "locked"
//                      on standard output, and hold it until killed
//   ctl as UID:GID:GROUPS PROGRAM ARGS...
//                      run PROGRAM as that user, in those groups (comma-separated)
//
// Built static for the board's ABI; the records come from the kernel's own header.
#include <grp.h>
#include <sound/asound.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "card.hpp"
#include "control.hpp"
#include "state.hpp"

namespace {

using e2e::Control;
using e2e::kControls;
using e2e::Saved;

[[noreturn]] void die(const char* what, const char* name) {
  fprintf(stderr, "ctl: %s %s: %s\n", what, name, strerror(errno));
  exit(1);
}

int openCard(int card, bool quiet) {
  int fd = e2e::openCard(card);
  if (fd < 0 && !quiet) die("open", e2e::controlPath(card).text);
  return fd;
}

void setId(snd_ctl_elem_id& id, const char* name, unsigned index) {
  id.iface = SNDRV_CTL_ELEM_IFACE_MIXER;
  size_t n = strlen(name);
  memcpy(id.name, name, n < sizeof id.name ? n : sizeof id.name);
  id.index = index;
}

size_t itemsLength(const char* items, unsigned* n) {
  size_t len = 0;
  *n = 0;
  while (items[len] != '\0') {
    len += strlen(items + len) + 1;
    ++*n;
  }
  return len;
}

void add(int card) {
  int fd = openCard(card, false);
  for (const Control& c : kControls) {
    snd_ctl_elem_info info;
    memset(&info, 0, sizeof info);
    setId(info.id, c.name, c.index);
    info.type = c.type;
    info.access = c.access;
    info.count = c.count;
    if (c.type == e2e::kInt) {
      info.value.integer.min = static_cast<long>(c.min);
      info.value.integer.max = static_cast<long>(c.max);
      info.value.integer.step = 1;
    } else if (c.type == e2e::kInt64) {
      info.value.integer64.min = c.min;
      info.value.integer64.max = c.max;
      info.value.integer64.step = 1;
    } else if (c.type == e2e::kEnum) {
      info.value.enumerated.names_length = itemsLength(c.items, &info.value.enumerated.items);
      info.value.enumerated.names_ptr = reinterpret_cast<uintptr_t>(c.items);
    }
    if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_ADD, &info) < 0) die("add", c.name);

    // The id goes by name: a 32-bit add on a 64-bit kernel leaves numid unset.
    snd_ctl_elem_value v;
    memset(&v, 0, sizeof v);
    setId(v.id, c.name, c.index);
    for (unsigned i = 0; i < c.count && i < 4; ++i) {
      switch (c.type) {
        case e2e::kBool:
        case e2e::kInt:
          v.value.integer.value[i] = static_cast<long>(c.values[i]);
          break;
        case e2e::kEnum:
          v.value.enumerated.item[i] = static_cast<unsigned>(c.values[i]);
          break;
        case e2e::kBytes:
          v.value.bytes.data[i] = static_cast<unsigned char>(c.values[i]);
          break;
        case e2e::kIec958:
          v.value.iec958.status[i] = static_cast<unsigned char>(c.values[i]);
          break;
        case e2e::kInt64:
          v.value.integer64.value[i] = c.values[i];
          break;
      }
    }
    // A read-only control keeps the zeros it was made with: nobody may write it.
    if ((info.access & SNDRV_CTL_ELEM_ACCESS_WRITE) &&
        ioctl(fd, SNDRV_CTL_IOCTL_ELEM_WRITE, &v) < 0)
      die("set", c.name);
  }
  // While this descriptor is open, writes through any other one get EPERM.
  close(fd);
}

std::vector<snd_ctl_elem_id> listIds(int fd) {
  std::vector<snd_ctl_elem_id> ids;
  if (!e2e::listIds(fd, ids)) die("list", "ids");
  return ids;
}

snd_ctl_elem_info infoOf(int fd, const snd_ctl_elem_id& id) {
  snd_ctl_elem_info info;
  memset(&info, 0, sizeof info);
  info.id = id;
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_INFO, &info) < 0)
    die("info", reinterpret_cast<const char*>(id.name));
  return info;
}

// One element's values, comma-separated: numbers, or bytes in hex.
void showValues(int fd, const snd_ctl_elem_id& id, const snd_ctl_elem_info& info) {
  snd_ctl_elem_value v;
  memset(&v, 0, sizeof v);
  v.id = id;
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_READ, &v) < 0)
    die("read", reinterpret_cast<const char*>(id.name));
  unsigned n = info.type == SNDRV_CTL_ELEM_TYPE_IEC958 ? sizeof v.value.iec958.status : info.count;
  // BYTES and IEC958 show their bytes alike.
  const unsigned char* bytes = info.type == SNDRV_CTL_ELEM_TYPE_BYTES    ? v.value.bytes.data
                               : info.type == SNDRV_CTL_ELEM_TYPE_IEC958 ? v.value.iec958.status
                                                                         : nullptr;
  for (unsigned i = 0; i < n; ++i) {
    printf(i == 0 ? " values=" : ",");
    if (bytes)
      printf("%02x", bytes[i]);
    else if (info.type == SNDRV_CTL_ELEM_TYPE_ENUMERATED)
      printf("%u", v.value.enumerated.item[i]);
    else if (info.type == SNDRV_CTL_ELEM_TYPE_INTEGER64)
      printf("%lld", v.value.integer64.value[i]);
    else
      printf("%ld", v.value.integer.value[i]);
  }
}

// A line per element, the name last; an enumerated one's items follow, a line each.
void show(int card) {
  int fd = openCard(card, false);
  for (const snd_ctl_elem_id& id : listIds(fd)) {
    snd_ctl_elem_info info = infoOf(fd, id);
    printf("numid=%u iface=%u device=%u subdevice=%u index=%u type=%d access=0x%x count=%u",
           id.numid, id.iface, id.device, id.subdevice, id.index, info.type, info.access,
           info.count);
    if (info.type == SNDRV_CTL_ELEM_TYPE_INTEGER)
      printf(" min=%ld max=%ld step=%ld", info.value.integer.min, info.value.integer.max,
             info.value.integer.step);
    if (info.type == SNDRV_CTL_ELEM_TYPE_INTEGER64)
      printf(" min=%lld max=%lld step=%lld", info.value.integer64.min, info.value.integer64.max,
             info.value.integer64.step);
    if (info.type == SNDRV_CTL_ELEM_TYPE_ENUMERATED)
      printf(" items=%u", info.value.enumerated.items);
    if (info.access & SNDRV_CTL_ELEM_ACCESS_READ) showValues(fd, id, info);
    printf(" name=%s\n", reinterpret_cast<const char*>(id.name));
    for (unsigned i = 0;
         info.type == SNDRV_CTL_ELEM_TYPE_ENUMERATED && i < info.value.enumerated.items; ++i) {
      snd_ctl_elem_info item = info;
      item.value.enumerated.item = i;
      if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_INFO, &item) < 0)
        die("item", reinterpret_cast<const char*>(id.name));
      printf("item=%s\n", item.value.enumerated.name);
    }
  }
  close(fd);
}

void save(const char* file) {
  std::vector<Saved> all;
  for (int card = 0; card < 32; ++card) {
    int fd = openCard(card, true);
    if (fd < 0) continue;
    for (const snd_ctl_elem_id& id : listIds(fd)) {
      snd_ctl_elem_info info = infoOf(fd, id);
      unsigned rw = SNDRV_CTL_ELEM_ACCESS_READWRITE;
      if ((info.access & rw) != rw) continue;
      Saved s;
      memset(&s, 0, sizeof s);
      s.card = card;
      s.value.id = id;
      if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_READ, &s.value) < 0)
        die("read", reinterpret_cast<const char*>(id.name));
      all.push_back(s);
    }
    close(fd);
  }
  FILE* f = fopen(file, "wb");
  if (!f || fwrite(all.data(), sizeof(Saved), all.size(), f) != all.size() || fclose(f))
    die("write", file);
}

void restore(const char* file) {
  const char* what;
  if (!e2e::restoreState(file, e2e::kEveryCard, &what)) die("restore", what);
}

// The kernel refuses writes to the element through every other descriptor while this
// one holds it, and releases it when the descriptor closes.
void lock(int card, const char* name) {
  int fd = openCard(card, false);
  snd_ctl_elem_id id;
  memset(&id, 0, sizeof id);
  setId(id, name, 0);
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LOCK, &id) < 0) die("lock", name);
  if (printf("locked\n") < 0 || fflush(stdout) != 0) die("write", "stdout");
  for (;;) pause();
}

// An id of USER's, up to the separator SEP or its end, into ID; false when it is no
// number.
bool idOf(const char*& user, char sep, unsigned& id) {
  char* end;
  errno = 0;
  unsigned long n = strtoul(user, &end, 10);
  if (end == user || errno != 0 || n > UINT_MAX || (*end != sep && *end != '\0')) return false;
  id = static_cast<unsigned>(n);
  user = *end ? end + 1 : end;
  return true;
}

// The groups first, then the group, then the user, since giving up root's user id gives
// up the right to change the other two. No password is asked, as no login is made.
[[noreturn]] void runAs(const char* user, char** program) {
  const char* at = user;
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
  bool ok = idOf(at, ':', uid) && idOf(at, ':', gid);
  for (gid_t g; ok && *at != '\0'; groups.push_back(g)) ok = idOf(at, ',', g);
  if (!ok) {
    errno = EINVAL;
    die("as", user);
  }
  if (setgroups(groups.size(), groups.data()) < 0 || setgid(gid) < 0 || setuid(uid) < 0)
    die("as", user);
  execvp(program[0], program);
  die("exec", program[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "add") == 0) {
    add(atoi(argv[2]));
  } else if (argc == 3 && strcmp(argv[1], "save") == 0) {
    save(argv[2]);
  } else if (argc == 3 && strcmp(argv[1], "restore") == 0) {
    restore(argv[2]);
  } else if (argc == 3 && strcmp(argv[1], "info") == 0) {
    show(atoi(argv[2]));
  } else if (argc == 4 && strcmp(argv[1], "lock") == 0) {
    lock(atoi(argv[2]), argv[3]);
  } else if (argc >= 4 && strcmp(argv[1], "as") == 0) {
    runAs(argv[2], argv + 3);
  } else {
    fprintf(stderr,
            "usage: ctl add CARD | save FILE | restore FILE | info CARD | lock CARD NAME"
            " | as UID:GID:GROUPS PROGRAM ARGS...\n");
    return 2;
  }
  return 0;
}
