#include "tracer.hpp"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util.hpp"

namespace e2e {
namespace {

constexpr int kRunSeconds = 20;  // a run of korvel takes milliseconds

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

// The run's bound: a tick each second interrupts the tracer's wait, which then looks
// at the clock. A tick, unlike one alarm, cannot fall just before the wait begins and
// leave it waiting for ever; and its handler needs no state of the run.
void onTick(int) {}
void tick(bool on) {
  itimerval every{{on ? 1 : 0, 0}, {on ? 1 : 0, 0}};
  setitimer(ITIMER_REAL, &every, nullptr);
}

}  // namespace

// The launcher is traced with its forks, so that each run starts traced.
Launcher::Launcher(char** argv, const char* out, const char* err) {
  int go[2];
  if (pipe(go) < 0) die("pipe: %s", strerror(errno));
  pid_ = fork();
  if (pid_ < 0) die("fork: %s", strerror(errno));
  if (pid_ == 0) {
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
        int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  go_ = go[1];
  int status;
  if (waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) die("the launcher did not start");
  ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACEFORK | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
}

Launcher::~Launcher() {
  close(go_);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

pid_t Launcher::launch() const {
  if (write(go_, "r", 1) != 1) die("launch: %s", strerror(errno));
  int status;
  for (;;) {
    if (waitpid(pid_, &status, 0) != pid_) {
      if (errno == EINTR) continue;
      die("wait for the launcher: %s", strerror(errno));
    }
    if (!WIFSTOPPED(status)) die("the launcher ended");
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_FORK << 8))) break;
    int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
  }
  unsigned long run;
  ptrace(PTRACE_GETEVENTMSG, pid_, nullptr, &run);
  ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
  pid_t pid = static_cast<pid_t>(run);
  while (waitpid(pid, &status, __WALL) != pid)
    if (errno != EINTR) die("wait for the run: %s", strerror(errno));
  if (!WIFSTOPPED(status)) die("the run did not start");
  return pid;
}

Traced trace(const Launcher& launcher, int k, const std::function<void(const Request&)>& at) {
  Traced run;
  pid_t pid = launcher.launch();
  struct sigaction onAlarm {};
  onAlarm.sa_handler = onTick;  // without SA_RESTART, so that the wait is interrupted
  sigaction(SIGALRM, &onAlarm, nullptr);
  double bound = now() + kRunSeconds;
  tick(true);
  int status;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL);
  int resume = PTRACE_CONT, deliver = 0, controlFd = -1;
  for (;;) {
    ptrace(static_cast<__ptrace_request>(resume), pid, nullptr,
           reinterpret_cast<void*>(static_cast<long>(deliver)));
    resume = PTRACE_CONT, deliver = 0;
    while (waitpid(pid, &status, __WALL) != pid) {
      if (errno != EINTR) die("wait: %s", strerror(errno));
      if (!run.timedOut && now() > bound) run.timedOut = true, kill(pid, SIGKILL);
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
        if (info.exit.rval == 0 && !run.stopped) run.writeAccepted = true;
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
    if (run.requests != k) continue;
    Request request{run.card,
                    static_cast<unsigned>(info.seccomp.args[1]),
                    r ? r->name : nullptr,
                    r && r->hasId,
                    {}};
    if (request.hasId) {
      iovec local{&request.id, sizeof request.id};
      iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(info.seccomp.args[2])),
                   sizeof request.id};
      if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != sizeof request.id)
        die("read the record: %s", strerror(errno));
    }
    run.stopped = true;
    tick(false);  // the change may wait for a driver
    at(request);
    bound = now() + kRunSeconds;
    tick(true);
    // Nothing after the change is asked of the tracer, so the rest of the run goes on
    // without a stop at each request; where the kernel cannot suspend the filter, it
    // stops as before.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL |
               PTRACE_O_SUSPEND_SECCOMP);
  }
  tick(false);
  run.status = status;
  return run;
}

}  // namespace e2e
