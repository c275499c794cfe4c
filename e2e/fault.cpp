// Board helper of the fault cases: runs a program under ptrace, stops it at the entry
// of its K-th request on a sound card's control device, changes the card there, waits
// until the change has taken effect, and lets the request go on.
//
//   fault CHANGE STATE PROGRAM ARGS...   the run undisturbed, then once with CHANGE at
//                                        each K of its control requests, every run from
//                                        the card values saved in STATE (ctl save). For
//                                        each K it prints a line of the request, the
//                                        change and the end of the run, then the run's
//                                        standard output; on standard error a line of
//                                        K, the run's standard error and every rule the
//                                        run broke
//   fault fill CARD MAX                  adds user-defined controls to CARD until MAX are
//                                        there or the kernel refuses one
//   fault shared ROUNDS PROGRAM          8 runs of PROGRAM at once on card 1, ROUNDS
//                                        times each: listers, readers, writers of the
//                                        same controls; the time goes to the console
//
// Exit status 0, or 1 when a run broke a rule; 2 when the helper itself failed. Each
// broken rule is also a line of /tmp/fault.rules, added to what is there, which the
// board's init passes on apart from the output: a run that breaks a rule fails
// whatever its golden file holds.
// Built static for the board's ABI, that of the program it traces.
#include <fcntl.h>
#include <limits.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sound/asound.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "state.hpp"

namespace {

constexpr int kRunSeconds = 20;    // a run of korvel takes milliseconds
constexpr int kWaitSeconds = 120;  // a card's driver probes in a few seconds under emulation

[[noreturn]] void die(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fputs("fault: ", stderr);
  vfprintf(stderr, fmt, ap);
  fputc('\n', stderr);
  va_end(ap);
  exit(2);
}

std::string printed(const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  return text;
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Polls until ready() holds; dies naming what when the wait runs out.
template <class F>
void waitFor(const char* what, F ready) {
  for (double end = now() + kWaitSeconds; !ready();) {
    if (now() > end) die("gave up waiting for %s", what);
    usleep(10000);
  }
}

std::string slurp(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) s.append(chunk, n);
  fclose(f);
  return s;
}

bool writeFile(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && ok;
}

std::string realPath(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return "";
  return buf;
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
std::string dirName(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::string controlPath(int card) { return printed("/dev/snd/controlC%d", card); }

int openCard(int card) { return open(controlPath(card).c_str(), O_RDWR | O_CLOEXEC); }

// The element count, or -errno.
long countOf(int fd) {
  snd_ctl_elem_list list;
  memset(&list, 0, sizeof list);
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LIST, &list) < 0) return -errno;
  return list.count;
}

std::vector<snd_ctl_elem_id> idsOf(int fd) {
  std::vector<snd_ctl_elem_id> ids(static_cast<size_t>(countOf(fd)));
  snd_ctl_elem_list list;
  memset(&list, 0, sizeof list);
  list.space = static_cast<unsigned>(ids.size());
  list.pids = ids.data();
  if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_LIST, &list) < 0) die("list ids: %s", strerror(errno));
  ids.resize(list.used);
  return ids;
}

void waitForCard(int card) {
  waitFor("the card to come back", [card] {
    int fd = openCard(card);
    bool up = fd >= 0 && countOf(fd) >= 0;
    if (fd >= 0) close(fd);
    return up;
  });
}

// ---- The stop: the request that the program is about to make.

struct Stop {
  int card;
  bool hasId;  // INFO, READ and WRITE name an element; a listing does not
  snd_ctl_elem_id id;
  // What the change did, for the after step.
  std::string device, driver;
  pid_t writer = -1;
};

struct RequestName {
  unsigned long request;
  const char* name;
  bool hasId;
};
const RequestName kRequests[] = {
    {SNDRV_CTL_IOCTL_ELEM_LIST, "ELEM_LIST", false},
    {SNDRV_CTL_IOCTL_ELEM_INFO, "ELEM_INFO", true},
    {SNDRV_CTL_IOCTL_ELEM_READ, "ELEM_READ", true},
    {SNDRV_CTL_IOCTL_ELEM_WRITE, "ELEM_WRITE", true},
};

// The request number as the program gave it: an int, which a 64-bit call may have
// widened with its sign.
const RequestName* requestOf(unsigned long long request) {
  for (const RequestName& r : kRequests)
    if (r.request == static_cast<unsigned>(request)) return &r;
  return nullptr;
}

// ---- The changes. Each returns what it did, in words for the frame.

// The card's device leaves its driver: a USB device is deauthorized, any other device
// unbound. A PCI driver's remove waits until every open file of the card is closed, so
// another process writes the file, and the disconnect itself shows on a descriptor of
// our own.
std::string disconnect(Stop& s) {
  int fd = openCard(s.card);
  if (fd < 0) die("open %s: %s", controlPath(s.card).c_str(), strerror(errno));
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
  std::vector<snd_ctl_elem_id> ids = idsOf(fd);
  std::string done = ids.empty() ? "nothing removed" : removeId(fd, ids.back());
  close(fd);
  return done;
}

constexpr int kAdded = 4;

// A user-defined mixer switch of the name FORMAT gives with N; false when refused.
bool addSwitch(int fd, const char* format, int n) {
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

struct Change {
  const char* name;
  std::string (*make)(Stop&);
  void (*after)(Stop&);  // once the run has ended; may be null
  bool disconnects;
};
// clang-format off
const Change kChanges[] = {
    {"disconnect", disconnect, reconnect, true},
    {"remove-this", removeThis, nullptr, false},
    {"remove-last", removeLast, nullptr, false},
    {"add", addControls, nullptr, false},
    {"value", changeValue, nullptr, false},
};
// clang-format on

// ---- One traced run.

volatile pid_t traced = -1;
volatile sig_atomic_t timedOut = 0;

void onAlarm(int) {
  timedOut = 1;
  if (traced > 0) kill(traced, SIGKILL);
}

struct Run {
  int card = -1;               // whose control device the program opened
  int requests = 0;            // control requests made
  int status = -1;             // wait status
  std::string stopped;         // the K-th request, "" when it never came
  std::string done;            // what the change did
  bool writeAccepted = false;  // a WRITE before the K-th request succeeded
};

// The card whose control device the program's FD is, or -1.
int cardOf(pid_t pid, unsigned long long fd) {
  char link[64], target[64];
  snprintf(link, sizeof link, "/proc/%d/fd/%llu", pid, fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 0) return -1;
  target[n] = '\0';
  return strncmp(target, "/dev/snd/controlC", 17) == 0 ? atoi(target + 17) : -1;
}

// Only the program's ioctl calls stop it, as seccomp's trace events: fewer stops than
// at every system call, which an emulated board pays dearly for.
void traceIoctlsOnly() {
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{sizeof code / sizeof code[0], code};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
    _exit(125);
}

const char kOut[] = "/tmp/fault.out";
const char kErr[] = "/tmp/fault.err";
const char kRules[] = "/tmp/fault.rules";

// One line of kRules, whatever the run printed into the rule's text; a line is one
// write, so that the shared case's runs do not mix.
void recordBroken(const std::string& rule) {
  std::string line = rule;
  std::replace(line.begin(), line.end(), '\n', ' ');
  line += '\n';
  int fd = open(kRules, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    die("record a broken rule: %s", strerror(errno));
  close(fd);
}

// Every run is forked by one launcher that holds the filter: a filter installed anew
// for each run costs the emulated board more than the run itself.
struct Launcher {
  pid_t pid;
  int go;  // a byte written here forks a run
};

// The launcher is traced with its forks, so that each run starts traced.
Launcher startLauncher(char** argv) {
  int go[2];
  if (pipe(go) < 0) die("pipe: %s", strerror(errno));
  pid_t pid = fork();
  if (pid < 0) die("fork: %s", strerror(errno));
  if (pid == 0) {
    close(go[1]);
    // The end of a run is not signalled to it, so that it never stops for one.
    sigset_t chld, before;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, &before);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    traceIoctlsOnly();
    for (char c; read(go[0], &c, 1) == 1;) {
      pid_t run = fork();
      if (run == 0) {
        close(go[0]);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        int o = open(kOut, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(kErr, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
        close(o);
        close(e);
        execvp(argv[0], argv);
        _exit(127);
      }
      waitpid(run, nullptr, 0);
    }
    _exit(0);
  }
  close(go[0]);
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) die("the launcher did not start");
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEFORK | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  return {pid, go[1]};
}

void stopLauncher(const Launcher& launcher) {
  close(launcher.go);
  while (waitpid(launcher.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// A new run, stopped before it has done anything.
pid_t launch(const Launcher& launcher) {
  if (write(launcher.go, "r", 1) != 1) die("launch: %s", strerror(errno));
  int status;
  for (;;) {
    if (waitpid(launcher.pid, &status, 0) != launcher.pid) {
      if (errno == EINTR) continue;
      die("wait for the launcher: %s", strerror(errno));
    }
    if (!WIFSTOPPED(status)) die("the launcher ended");
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_FORK << 8))) break;
    int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    ptrace(PTRACE_CONT, launcher.pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
  }
  unsigned long run;
  ptrace(PTRACE_GETEVENTMSG, launcher.pid, nullptr, &run);
  ptrace(PTRACE_CONT, launcher.pid, nullptr, nullptr);
  pid_t pid = static_cast<pid_t>(run);
  while (waitpid(pid, &status, __WALL) != pid)
    if (errno != EINTR) die("wait for the run: %s", strerror(errno));
  if (!WIFSTOPPED(status)) die("the run did not start");
  return pid;
}

Run trace(const Launcher& launcher, const Change* change, int k) {
  Run run;
  timedOut = 0;
  pid_t pid = launch(launcher);
  traced = pid;
  signal(SIGALRM, onAlarm);
  alarm(kRunSeconds);
  int status;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL);
  Stop stop{};
  int resume = PTRACE_CONT, deliver = 0, controlFd = -1;
  for (;;) {
    ptrace(static_cast<__ptrace_request>(resume), pid, nullptr,
           reinterpret_cast<void*>(static_cast<long>(deliver)));
    resume = PTRACE_CONT, deliver = 0;
    if (waitpid(pid, &status, __WALL) != pid) {
      if (errno == EINTR) continue;
      die("wait: %s", strerror(errno));
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    bool syscallStop = WSTOPSIG(status) == (SIGTRAP | 0x80);
    bool seccompStop = status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8));
    if (!syscallStop && !seccompStop) {
      deliver = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info;
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) < 0)
      die("syscall info: %s", strerror(errno));
    // Only a write request is followed to its end, to see whether the kernel took it.
    if (syscallStop) {
      if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
        if (info.exit.rval == 0 && run.stopped.empty()) run.writeAccepted = true;
      } else {
        resume = PTRACE_SYSCALL;
      }
      continue;
    }
    // The program keeps the one control device open that it opened.
    int fd = static_cast<int>(info.seccomp.args[0]);
    if (fd != controlFd) {
      int card = cardOf(pid, info.seccomp.args[0]);
      if (card >= 0) controlFd = fd, run.card = card;
    }
    if (info.seccomp.nr != SYS_ioctl || fd != controlFd) continue;
    ++run.requests;
    const RequestName* r = requestOf(info.seccomp.args[1]);
    if (r && r->request == SNDRV_CTL_IOCTL_ELEM_WRITE) resume = PTRACE_SYSCALL;
    if (!change || run.requests != k) continue;
    stop.card = run.card;
    stop.hasId = r && r->hasId;
    run.stopped =
        r ? r->name : printed("request 0x%x", static_cast<unsigned>(info.seccomp.args[1]));
    if (stop.hasId) {
      iovec local{&stop.id, sizeof stop.id};
      iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(info.seccomp.args[2])),
                   sizeof stop.id};
      if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != sizeof stop.id)
        die("read the record: %s", strerror(errno));
      run.stopped += printed(" numid=%u", stop.id.numid);
    }
    alarm(0);  // the change may wait for a driver
    run.done = change->make(stop);
    alarm(kRunSeconds);
    // Nothing after the change is asked of the tracer, so the rest of the run goes on
    // without a stop at each request; where the kernel cannot suspend the filter, it
    // stops as before.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL |
               PTRACE_O_SUSPEND_SECCOMP);
  }
  alarm(0);
  traced = -1;
  run.status = status;
  if (change && change->after && !run.stopped.empty()) change->after(stop);
  return run;
}

std::string ending(const Run& run) {
  if (timedOut) return "timed out";
  if (WIFSIGNALED(run.status)) return printed("signal %d", WTERMSIG(run.status));
  return printed("status %d", WEXITSTATUS(run.status));
}

// The rules that hold whatever K is: the run ends by itself with 0 or 1, a failure
// says why on its last line; after a disconnect, the run ends with the disconnect's
// error and its standard output is a prefix of the undisturbed run's, unless the
// kernel had accepted a write before.
std::vector<std::string> broken(const Change& change, const Run& run, const std::string& out,
                                const std::string& err, const std::string& base) {
  std::vector<std::string> b;
  if (timedOut || !WIFEXITED(run.status)) return {"the run did not exit: " + ending(run)};
  int status = WEXITSTATUS(run.status);
  if (status > 1) b.push_back(printed("exit status %d", status));
  if (status == 1 && (err.empty() || err.back() != '\n')) b.push_back("failure without a message");
  if (!change.disconnects || run.stopped.empty()) return b;
  if (out.compare(0, std::string::npos, base, 0, out.size()) != 0)
    b.push_back("standard output is not a prefix of the undisturbed run's");
  if (run.writeAccepted) return b;
  if (status != 1) b.push_back("success after the card went away");
  const std::string tail = "no such device\n";
  if (err.size() < tail.size() || err.compare(err.size() - tail.size(), tail.size(), tail) != 0)
    b.push_back("the last message does not end with the disconnect's error");
  return b;
}

// Prints the frame of the K-th run; 1 when it broke a rule.
int report(const Change& change, int k, const Run& run, const std::string& base) {
  std::string out = slurp(kOut), err = slurp(kErr);
  std::vector<std::string> rules = broken(change, run, out, err, base);
  printf("== %d %s: %s; %s\n", k, run.stopped.empty() ? "(no such request)" : run.stopped.c_str(),
         run.done.empty() ? "no change" : run.done.c_str(), ending(run).c_str());
  fwrite(out.data(), 1, out.size(), stdout);
  fprintf(stderr, "== %d\n", k);
  fwrite(err.data(), 1, err.size(), stderr);
  for (const std::string& r : rules) {
    fprintf(stderr, "fault: broken rule: %s\n", r.c_str());
    recordBroken(printed("run %d, %s: %s", k,
                         run.stopped.empty() ? "no such request" : run.stopped.c_str(), r.c_str()));
  }
  return rules.empty() ? 0 : 1;
}

// ---- Between runs: the cards as the case found them.

constexpr int kTestCard = 1;

long testCardCount() {
  int fd = openCard(kTestCard);
  long n = fd < 0 ? -errno : countOf(fd);
  if (fd >= 0) close(fd);
  return n;
}

void restore(const char* state, int card) {
  const char* what;
  if (!e2e::restoreState(state, card, &what)) die("restore %s: %s", what, strerror(errno));
}

// The test card is made anew when its elements changed, since the kernel numbers an
// added element past every earlier one; then the run's card gets its saved values back.
void settle(const char* state, int card, long testCount) {
  if (testCardCount() != testCount) {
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

// The case: the run undisturbed, then with the change at each of its requests in turn.
int each(const Change& change, const char* state, char** argv) {
  long testCount = testCardCount();
  Launcher launcher = startLauncher(argv);
  Run base = trace(launcher, nullptr, 0);
  if (timedOut || !WIFEXITED(base.status))
    die("the undisturbed run ended with %s", ending(base).c_str());
  std::string baseOut = slurp(kOut);
  settle(state, base.card, testCount);
  int worst = 0;
  for (int k = 1; k <= base.requests; ++k) {
    Run run = trace(launcher, &change, k);
    worst = std::max(worst, report(change, k, run, baseOut));
    settle(state, run.card, testCount);
  }
  stopLauncher(launcher);
  return worst;
}

// ---- The card filled for the starved cases.

int fill(int card, int max) {
  int fd = openCard(card);
  if (fd < 0) die("open %s: %s", controlPath(card).c_str(), strerror(errno));
  long n = countOf(fd);
  int added = 0;
  while (n + added < max && addSwitch(fd, "Fill %05d", added)) ++added;
  close(fd);
  printf("added %d controls to card %d\n", added, card);
  return 0;
}

// ---- Shared: runs at once on the test card.

struct Role {
  const char* args[4];  // korvel's words after -D 1
  const char* control;  // whose values the run shows, or null for the listing
};
// Two writers each of the integer and the enumerated control, with values of their own.
// clang-format off
const Role kRoles[] = {
    {{nullptr}, nullptr},
    {{nullptr}, nullptr},
    {{"Test Volume", nullptr}, "Test Volume"},
    {{"Test Mode", nullptr}, "Test Mode"},
    {{"Test Volume", "10", nullptr}, "Test Volume"},
    {{"Test Volume", "90", nullptr}, "Test Volume"},
    {{"Test Mode", "off", nullptr}, "Test Mode"},
    {{"Test Mode", "line in", nullptr}, "Test Mode"},
};
// The values a run may show: the start value, or one that a writer wrote.
struct Shown {
  const char* control;
  const char* values;
};
const Shown kShown[] = {
    {"Test Volume", "80 35"}, {"Test Volume", "10 10"}, {"Test Volume", "90 90"},
    {"Test Mode", "Line In Größe"}, {"Test Mode", "Off Off"}, {"Test Mode", "Line In Line In"},
};
// clang-format on

bool allowed(const std::string& control, const std::string& values) {
  for (const Shown& s : kShown)
    if (control == s.control && values == s.values) return true;
  return false;
}

// A row: numid, type, count, name padded to 44, values; tab-separated.
bool wellFormedRow(const std::string& row) {
  std::vector<std::string> f;
  for (size_t at = 0;;) {
    size_t tab = row.find('\t', at);
    f.push_back(row.substr(at, tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  auto number = [](const std::string& s) {
    size_t digits = strspn(s.c_str(), "0123456789");
    return digits > 0 && s.find_first_not_of(' ', digits) == std::string::npos;
  };
  if (f.size() != 5 || !number(f[0]) || !number(f[2]) || f[3].size() < 44) return false;
  static const char* const kTypes[] = {"BOOL", "INT ", "ENUM", "BYTES", "IEC958", "INT64"};
  bool typed = false;
  for (const char* t : kTypes) typed = typed || f[1] == t;
  std::string name = f[3].substr(0, f[3].find_last_not_of(' ') + 1);
  bool shared = name == "Test Volume" || name == "Test Mode";
  return typed && (!shared || allowed(name, f[4]));
}

// What one run's standard output breaks, or "": a listing shows the ROWS elements that the
// test card had before the runs, which add and remove none.
std::string judgeShared(const Role& role, long rows, const std::string& out) {
  if (role.control) {
    std::string head = std::string(role.control) + ": ";
    if (out.size() <= head.size() || out.compare(0, head.size(), head) != 0 || out.back() != '\n' ||
        !allowed(role.control, out.substr(head.size(), out.size() - head.size() - 1)))
      return "value not written by anyone: " + out;
    return "";
  }
  std::string first = printed("Number of controls: %ld\n", rows);
  if (out.compare(0, first.size(), first) != 0) return "listing header: " + out.substr(0, 40);
  long seen = 0;
  for (size_t at = first.size(); at < out.size(); ++seen) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) return "unfinished row";
    std::string row = out.substr(at, end - at);
    if (!wellFormedRow(row)) return "ill-formed row: " + row;
    at = end + 1;
  }
  return seen == rows ? "" : printed("%ld rows", seen);
}

// One process of the shared case: ROUNDS runs of its role; the first failure, or "".
std::string runRole(const Role& role, long rows, int rounds, const char* program) {
  std::vector<const char*> argv = {program, "-D", "1"};
  for (const char* const* a = role.args; *a; ++a) argv.push_back(*a);
  argv.push_back(nullptr);
  for (int round = 0; round < rounds; ++round) {
    int pipefd[2];
    if (pipe(pipefd) < 0) return "pipe";
    pid_t pid = fork();
    if (pid == 0) {
      dup2(pipefd[1], 1);
      close(pipefd[0]);
      close(pipefd[1]);
      execvp(program, const_cast<char**>(argv.data()));
      _exit(127);
    }
    close(pipefd[1]);
    std::string out;
    char chunk[4096];
    for (ssize_t n; (n = read(pipefd[0], chunk, sizeof chunk)) > 0;)
      out.append(chunk, static_cast<size_t>(n));
    close(pipefd[0]);
    int status;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return printed("run ended with 0x%x", status);
    std::string bad = judgeShared(role, rows, out);
    if (!bad.empty()) return bad;
  }
  return "";
}

// Prints what every role broke, or that all runs held; the time goes to the console.
int shared(int rounds, const char* program) {
  long rows = testCardCount();
  if (rows < 0)
    die("count the controls of card %d: %s", kTestCard, strerror(static_cast<int>(-rows)));
  double start = now();
  std::vector<pid_t> pids;
  for (const Role& role : kRoles) {
    pid_t pid = fork();
    if (pid == 0) {
      std::string bad = runRole(role, rows, rounds, program);
      if (!bad.empty()) {
        std::string who = role.args[0] ? role.args[0] : "listing";
        if (role.args[0] && role.args[1]) who += printed(" %s", role.args[1]);
        printf("fault: %s: %s\n", who.c_str(), bad.c_str());
        recordBroken(who + ": " + bad);
      }
      fflush(stdout);
      _exit(bad.empty() ? 0 : 1);
    }
    pids.push_back(pid);
  }
  int failed = 0;
  for (pid_t pid : pids) {
    int status;
    waitpid(pid, &status, 0);
    failed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  double seconds = now() - start;
  int runs = rounds * static_cast<int>(pids.size());
  printf("%d runs, %zu at once: %s\n", runs, pids.size(),
         failed ? "some broke a rule"
                : "every one exited 0, its rows well formed, its values written");
  if (FILE* console = fopen("/dev/console", "w")) {
    fprintf(console, "@@F shared: %d runs, %zu at once, in %.1f s\n", runs, pids.size(), seconds);
    fclose(console);
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "fill") == 0) return fill(atoi(argv[2]), atoi(argv[3]));
  if (argc == 4 && strcmp(argv[1], "shared") == 0) return shared(atoi(argv[2]), argv[3]);
  if (argc >= 4)
    for (const Change& c : kChanges)
      if (strcmp(argv[1], c.name) == 0) return each(c, argv[2], argv + 3);
  fprintf(stderr,
          "usage: fault CHANGE STATE PROGRAM ARGS... | fill CARD MAX | shared ROUNDS PROGRAM\n");
  return 2;
}
