// Test helper for the boards: adds the user-defined controls of the test card and
// saves and restores the state of every card, so that each case starts alike.
//
//   ctl add CARD       add the controls below to CARD and give them their values
//   ctl save FILE      store the values of every readable, writable element
//   ctl restore FILE   write the stored values back
//
// Built static for the board's ABI; the records come from the kernel's own header.
#include <fcntl.h>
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

namespace {

struct Control {
  const char* name;
  unsigned index;
  int type;
  unsigned access;  // 0: read and write
  unsigned count;
  long long min, max;
  // ENUMERATED: the item names, each ending in NUL, the list in an empty name.
  const char* items;
  long long values[4];  // slot values; BYTES and IEC958 take them as bytes
};

constexpr int kBool = SNDRV_CTL_ELEM_TYPE_BOOLEAN;
constexpr int kInt = SNDRV_CTL_ELEM_TYPE_INTEGER;
constexpr int kEnum = SNDRV_CTL_ELEM_TYPE_ENUMERATED;
constexpr int kBytes = SNDRV_CTL_ELEM_TYPE_BYTES;
constexpr int kIec = SNDRV_CTL_ELEM_TYPE_IEC958;
constexpr int kInt64 = SNDRV_CTL_ELEM_TYPE_INTEGER64;
constexpr unsigned kRO = SNDRV_CTL_ELEM_ACCESS_READ;
constexpr unsigned kWO = SNDRV_CTL_ELEM_ACCESS_WRITE;

// The test card's controls, in the order the listing shows them. The golden files
// of the suite and the model's copy of this card depend on every field here.
const Control kControls[] = {
    {"Test Switch", 0, kBool, 0, 2, 0, 1, nullptr, {1, 0}},
    {"Test Volume", 0, kInt, 0, 2, 0, 100, nullptr, {80, 35}},
    {"Test Balance", 0, kInt, 0, 1, -50, 50, nullptr, {-5}},
    // The whole range of the ABI's long: 32 bits on ARM, 64 on x86_64.
    {"Test Wide", 0, kInt, 0, 1, LONG_MIN, LONG_MAX, nullptr, {7}},
    {"Test Mode", 0, kEnum, 0, 2, 0, 0, "Off\0On\0Line In\0" "2\0Größe\0", {2, 4}},
    {"Test Bytes", 0, kBytes, 0, 4, 0, 0, nullptr, {0x01, 0x02, 0xff, 0x10}},
    {"Test IEC958", 0, kIec, 0, 1, 0, 0, nullptr, {0x04, 0x82}},
    {"Test Int64", 0, kInt64, 0, 2, -9223372036854775807LL - 1,
     9223372036854775807LL, nullptr, {-9000000000LL, 9223372036854775807LL}},
    {"Test Readonly", 0, kInt, kRO, 1, 0, 100, nullptr, {}},
    {"Test Writeonly", 0, kInt, kWO, 1, 0, 100, nullptr, {}},
    {"Test Writeonly Mode", 0, kEnum, kWO, 1, 0, 0, "A\0B\0", {}},
    {"A Name Of Forty-Three Bytes For The Columns", 0, kBool, 0, 1, 0, 1, nullptr, {1}},
    {"Lautstärke Höhe", 0, kInt, 0, 1, 0, 10, nullptr, {3}},
    {"音量", 0, kInt, 0, 1, 0, 10, nullptr, {9}},
    {"Caf\xe9 Switch", 0, kBool, 0, 1, 0, 1, nullptr, {0}},
    {"Dup Volume", 0, kInt, 0, 1, 0, 100, nullptr, {10}},
    {"Dup Volume", 1, kInt, 0, 1, 0, 100, nullptr, {20}},
    {"-D", 0, kBool, 0, 1, 0, 1, nullptr, {1}},
    {"-e", 0, kBool, 0, 1, 0, 1, nullptr, {1}},
    {"-x", 0, kInt, 0, 1, 0, 100, nullptr, {5}},
    {"007", 0, kBool, 0, 1, 0, 1, nullptr, {1}},
    {"4294967296", 0, kInt, 0, 1, 0, 100, nullptr, {64}},
};

[[noreturn]] void die(const char* what, const char* name) {
  fprintf(stderr, "ctl: %s %s: %s\n", what, name, strerror(errno));
  exit(1);
}

int openCard(int card, bool quiet) {
  char path[32];
  snprintf(path, sizeof path, "/dev/snd/controlC%d", card);
  int fd = open(path, O_RDWR);
  if (fd < 0 && !quiet) die("open", path);
  return fd;
}

void setId(snd_ctl_elem_id& id, const Control& c) {
  id.iface = SNDRV_CTL_ELEM_IFACE_MIXER;
  size_t n = strlen(c.name);
  memcpy(id.name, c.name, n < sizeof id.name ? n : sizeof id.name);
  id.index = c.index;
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
    setId(info.id, c);
    info.type = c.type;
    info.access = c.access ? c.access : SNDRV_CTL_ELEM_ACCESS_READWRITE;
    info.count = c.count;
    if (c.type == kInt) {
      info.value.integer.min = static_cast<long>(c.min);
      info.value.integer.max = static_cast<long>(c.max);
      info.value.integer.step = 1;
    } else if (c.type == kInt64) {
      info.value.integer64.min = c.min;
      info.value.integer64.max = c.max;
      info.value.integer64.step = 1;
    } else if (c.type == kEnum) {
      info.value.enumerated.names_length =
          itemsLength(c.items, &info.value.enumerated.items);
      info.value.enumerated.names_ptr = reinterpret_cast<uintptr_t>(c.items);
    }
    if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_ADD, &info) < 0) die("add", c.name);

    // The id goes by name: a 32-bit add on a 64-bit kernel leaves numid unset.
    snd_ctl_elem_value v;
    memset(&v, 0, sizeof v);
    setId(v.id, c);
    for (unsigned i = 0; i < c.count && i < 4; ++i) {
      switch (c.type) {
        case kBool:
        case kInt: v.value.integer.value[i] = static_cast<long>(c.values[i]); break;
        case kEnum: v.value.enumerated.item[i] = static_cast<unsigned>(c.values[i]); break;
        case kBytes: v.value.bytes.data[i] = static_cast<unsigned char>(c.values[i]); break;
        case kIec: v.value.iec958.status[i] = static_cast<unsigned char>(c.values[i]); break;
        case kInt64: v.value.integer64.value[i] = c.values[i]; break;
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

struct Saved {
  int card;
  snd_ctl_elem_value value;
};

void save(const char* file) {
  std::vector<Saved> all;
  for (int card = 0; card < 32; ++card) {
    int fd = openCard(card, true);
    if (fd < 0) continue;
    snd_ctl_elem_list list;
    memset(&list, 0, sizeof list);
    if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LIST, &list) < 0) die("list", "count");
    std::vector<snd_ctl_elem_id> ids(list.count);
    list.space = list.count;
    list.pids = ids.data();
    if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LIST, &list) < 0) die("list", "ids");
    for (unsigned i = 0; i < list.used; ++i) {
      const char* name = reinterpret_cast<const char*>(ids[i].name);
      snd_ctl_elem_info info;
      memset(&info, 0, sizeof info);
      info.id = ids[i];
      if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_INFO, &info) < 0) die("info", name);
      unsigned rw = SNDRV_CTL_ELEM_ACCESS_READWRITE;
      if ((info.access & rw) != rw) continue;
      Saved s;
      memset(&s, 0, sizeof s);
      s.card = card;
      s.value.id = ids[i];
      if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_READ, &s.value) < 0) die("read", name);
      all.push_back(s);
    }
    close(fd);
  }
  FILE* f = fopen(file, "wb");
  if (!f || fwrite(all.data(), sizeof(Saved), all.size(), f) != all.size() || fclose(f))
    die("write", file);
}

void restore(const char* file) {
  FILE* f = fopen(file, "rb");
  if (!f) die("open", file);
  Saved s;
  int card = -1, fd = -1;
  while (fread(&s, sizeof s, 1, f) == 1) {
    if (s.card != card) {
      if (fd >= 0) close(fd);
      card = s.card;
      fd = openCard(card, false);
    }
    if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_WRITE, &s.value) < 0)
      die("restore", reinterpret_cast<const char*>(s.value.id.name));
  }
  if (fd >= 0) close(fd);
  fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "add") == 0) {
    add(atoi(argv[2]));
  } else if (argc == 3 && strcmp(argv[1], "save") == 0) {
    save(argv[2]);
  } else if (argc == 3 && strcmp(argv[1], "restore") == 0) {
    restore(argv[2]);
  } else {
    fprintf(stderr, "usage: ctl add CARD | save FILE | restore FILE\n");
    return 2;
  }
  return 0;
}
