#include "changes.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "card.hpp"
#include "control.hpp"
#include "state.hpp"
#include "util.hpp"

namespace e2e {
namespace {

constexpr int kAdded = 4;

// Until the card's device answers again.
void waitForCard(int card) {
  waitFor("the card to come back", [card] { return countOfCard(card) >= 0; });
}

// The card's device leaves its driver: a USB device is deauthorized, any other device
// unbound. A PCI driver's remove waits until every open file of the card is closed, so
// another process writes the file, and the disconnect itself shows on a descriptor of
// our own.
std::string disconnect(Stop& s) {
  int fd = openCard(s.card);
  if (fd < 0) die("open %s: %s", controlPath(s.card).text, strerror(errno));
  std::string dev = realPath(printed("/sys/class/sound/card%d/device", s.card));
  std::string bus = baseName(realPath(dev + "/subsystem"));
  std::string file, text;
  if (bus == "usb") {
    s.device = dirName(dev);  // the USB device of the card's interface
    file = s.device + "/authorized", text = "0";
  } else {
    s.device = dev;
    s.driver = realPath(dev + "/driver");
    file = s.driver + "/unbind", text = baseName(dev);
  }
  s.writer = fork();
  if (s.writer < 0) die("fork: %s", strerror(errno));
  if (s.writer == 0) {
    close(fd);  // the driver's remove waits for this file too
    _exit(writeFile(file, text) ? 0 : 1);
  }
  waitFor("the disconnect", [fd] { return countOf(fd) == -ENODEV; });
  close(fd);
  return bus == "usb" ? "USB device deauthorized" : "unbound from " + baseName(s.driver);
}

// A PCI driver probes again with the next slot of its module's options (card number,
// codec patch), so the card comes back by loading the module anew, with the options
// that the board loaded it with.
void reloadModule(const std::string& driver) {
  std::string module = baseName(realPath(driver + "/module"));
  if (syscall(SYS_delete_module, module.c_str(), O_NONBLOCK) != 0)
    die("unload %s: %s", module.c_str(), strerror(errno));
  FILE* f = fopen("/etc/modules", "r");
  if (!f) die("open /etc/modules: %s", strerror(errno));
  char line[512];
  while (fgets(line, sizeof line, f)) {
    line[strcspn(line, "\n")] = '\0';
    std::string name(line, strcspn(line, " "));
    std::string args = name.size() < strlen(line) ? line + name.size() + 1 : "";
    std::string underscored = name;
    for (char& c : underscored)
      if (c == '-') c = '_';
    if (underscored != module) continue;
    int fd = open(("/lib/modules/" + name + ".ko").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || syscall(SYS_finit_module, fd, args.c_str(), 0) != 0)
      die("load %s: %s", name.c_str(), strerror(errno));
    close(fd);
    fclose(f);
    return;
  }
  die("no line of %s in /etc/modules", module.c_str());
}

// After the run: the disconnect completes once every file is closed, then the card
// comes back under its number, with its controls.
void reconnect(Stop& s) {
  int status = 0;
  waitFor("the disconnect to complete",
          [&s, &status] { return waitpid(s.writer, &status, WNOHANG) == s.writer; });
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    die("the disconnect of %s failed", s.device.c_str());
  std::string card = printed("/sys/class/sound/card%d", s.card);
  waitFor("the card to go", [&card] { return access(card.c_str(), F_OK) != 0; });
  if (s.driver.empty()) {
    if (!writeFile(s.device + "/authorized", "1")) die("authorize %s", s.device.c_str());
  } else if (baseName(realPath(s.device + "/subsystem")) == "pci") {
    reloadModule(s.driver);
  } else if (!writeFile(s.driver + "/bind", baseName(s.device))) {
    die("bind %s: %s", s.device.c_str(), strerror(errno));
  }
  waitForCard(s.card);
}

std::string removeId(int fd, const snd_ctl_elem_id& id) {
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_REMOVE, &id) < 0)
    return printed("numid=%u kept (%s)", id.numid, strerror(errno));
  return printed("numid=%u removed", id.numid);
}

// The element that the request is about goes; a request about none leaves the card.
std::string removeThis(Stop& s) {
  if (!s.hasId) return "nothing removed";
  int fd = openCard(s.card);
  std::string done = removeId(fd, s.id);
  close(fd);
  return done;
}

// The card's last element goes: on the test card, a user-defined control.
std::string removeLast(Stop& s) {
  int fd = openCard(s.card);
  std::vector<snd_ctl_elem_id> ids;
  if (!listIds(fd, ids)) die("list ids: %s", strerror(errno));
  std::string done = ids.empty() ? "nothing removed" : removeId(fd, ids.back());
  close(fd);
  return done;
}

std::string addControls(Stop& s) {
  int fd = openCard(s.card);
  for (int i = 0; i < kAdded; ++i)
    if (!addSwitch(fd, "Fault Added %d", i)) die("add: %s", strerror(errno));
  // The adder's descriptor owns its controls while open; no one else could write them.
  close(fd);
  return printed("%d controls added", kAdded);
}

// Every value of the element that the request is about becomes another one.
std::string changeValue(Stop& s) {
  if (!s.hasId) return "no value changed";
  int fd = openCard(s.card);
  snd_ctl_elem_info info;
  memset(&info, 0, sizeof info);
  info.id = s.id;
  snd_ctl_elem_value v;
  memset(&v, 0, sizeof v);
  v.id = s.id;
  unsigned rw = SNDRV_CTL_ELEM_ACCESS_READWRITE;
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_INFO, &info) < 0 || (info.access & rw) != rw ||
      ioctl(fd, SNDRV_CTL_IOCTL_ELEM_READ, &v) < 0) {
    close(fd);
    return printed("numid=%u kept", s.id.numid);
  }
  for (unsigned i = 0; i < info.count && i < 128; ++i) {
    switch (info.type) {
      case SNDRV_CTL_ELEM_TYPE_BOOLEAN:
        v.value.integer.value[i] = !v.value.integer.value[i];
        break;
      case SNDRV_CTL_ELEM_TYPE_INTEGER: {
        long& x = v.value.integer.value[i];
        x = x == info.value.integer.min ? info.value.integer.max : info.value.integer.min;
        break;
      }
      case SNDRV_CTL_ELEM_TYPE_INTEGER64: {
        long long& x = v.value.integer64.value[i];
        x = x == info.value.integer64.min ? info.value.integer64.max : info.value.integer64.min;
        break;
      }
      case SNDRV_CTL_ELEM_TYPE_ENUMERATED:
        v.value.enumerated.item[i] = (v.value.enumerated.item[i] + 1) % info.value.enumerated.items;
        break;
      case SNDRV_CTL_ELEM_TYPE_BYTES:
        v.value.bytes.data[i] ^= 0xff;
        break;
      case SNDRV_CTL_ELEM_TYPE_IEC958:
        v.value.iec958.status[0] ^= 0xff;
        break;
    }
  }
  std::string done = ioctl(fd, SNDRV_CTL_IOCTL_ELEM_WRITE, &v) < 0
                         ? printed("numid=%u kept (%s)", s.id.numid, strerror(errno))
                         : printed("numid=%u changed", s.id.numid);
  close(fd);
  return done;
}

// clang-format off
const Change kChanges[] = {
    {"disconnect", disconnect, reconnect, true},
    {"remove-this", removeThis, nullptr, false},
    {"remove-last", removeLast, nullptr, false},
    {"add", addControls, nullptr, false},
    {"value", changeValue, nullptr, false},
};
// clang-format on

void restore(const char* state, int card) {
  const char* what;
  if (!restoreState(state, card, &what)) die("restore %s: %s", what, strerror(errno));
}

}  // namespace

const Change* changeNamed(const char* name) {
  for (const Change& c : kChanges)
    if (strcmp(name, c.name) == 0) return &c;
  return nullptr;
}

void settle(const char* state, int card, long testCount) {
  if (countOfCard(kTestCard) != testCount) {
    const std::string loopback = "/sys/bus/platform/drivers/snd_aloop/";
    if (!writeFile(loopback + "unbind", "snd_aloop.1") ||
        !writeFile(loopback + "bind", "snd_aloop.1"))
      die("make the test card anew: %s", strerror(errno));
    waitForCard(kTestCard);
    pid_t pid = fork();
    if (pid < 0) die("fork: %s", strerror(errno));
    if (pid == 0) {
      execlp("ctl", "ctl", "add", "1", nullptr);
      _exit(127);
    }
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      die("ctl add 1 failed");
    if (card != kTestCard) restore(state, kTestCard);
  }
  if (card >= 0) restore(state, card);
}

}  // namespace e2e
