// Benchmark helper for the ARMv7 board.
//
//   bench fill CARD MAX          add user-defined controls to CARD until the kernel
//                                refuses one or MAX are added; prints how many
//   bench race ROUNDS RUNS PROG BASE
//                                run PROG and BASE in turn, RUNS times each per round,
//                                their output to /dev/null; prints the ratios of PROG's
//                                median and minimum wall times to BASE's
//   bench peak PROG ARGS...      run PROG once, its output to /dev/null; prints its peak
//                                resident memory after exec
//
// The filler cycles through three kinds of control, enumerated ones among them, so
// that a listing also pays for item names.
#include <fcntl.h>
#include <sound/asound.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../e2e/helpers/control.hpp"
#include "filler.hpp"

namespace {

int fill(int card, int max) {
  int fd = e2e::openCard(card);
  if (fd < 0) {
    perror(e2e::controlPath(card).text);
    return 1;
  }
  int added = 0;
  for (; added < max; ++added) {
    snd_ctl_elem_info info;
    memset(&info, 0, sizeof info);
    info.id.iface = SNDRV_CTL_ELEM_IFACE_MIXER;
    snprintf(reinterpret_cast<char*>(info.id.name), sizeof info.id.name, bench::kNameFormat, added);
    info.access = SNDRV_CTL_ELEM_ACCESS_READWRITE;
    switch (added % bench::kKinds) {
      case 0:
        info.type = SNDRV_CTL_ELEM_TYPE_BOOLEAN;
        info.count = 1;
        info.value.integer.max = 1;
        break;
      case 1:
        info.type = SNDRV_CTL_ELEM_TYPE_INTEGER;
        info.count = 2;
        info.value.integer.max = 100;
        info.value.integer.step = 1;
        break;
      case 2:
        info.type = SNDRV_CTL_ELEM_TYPE_ENUMERATED;
        info.count = 1;
        info.value.enumerated.items = 4;
        info.value.enumerated.names_ptr = reinterpret_cast<uintptr_t>(bench::kItems);
        info.value.enumerated.names_length = sizeof bench::kItems - 1;
        break;
    }
    if (ioctl(fd, SNDRV_CTL_IOCTL_ELEM_ADD, &info) < 0) {
      printf("bench: the kernel refused control %d: %s\n", added, strerror(errno));
      break;
    }
  }
  // User-defined controls stay; while this descriptor is open, others may not write.
  close(fd);
  printf("bench: added %d controls to card %d\n", added, card);
  return 0;
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The wall time of one run of argv, its output to /dev/null, and its page faults into
// faults; negative when it could not be run or did not succeed.
double timedRun(char** argv, const posix_spawn_file_actions_t& actions, long& faults) {
  double start = now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) return -1;
  int status;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  double took = now() - start;
  faults = usage.ru_minflt + usage.ru_majflt;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

double median(std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  std::size_t n = times.size();
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// Times PROG against BASE: ROUNDS rounds of RUNS runs of each, one of each in turn,
// the first of each round's pairs taking turns too, so that neither gains from a
// slower or faster stretch of the board. Prints the medians and minimums and PROG's
// ratios to BASE.
int race(int rounds, int runs, char* prog, char* base) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* progArgv[] = {prog, nullptr};
  char* baseArgv[] = {base, nullptr};
  std::vector<double> progTimes, baseTimes;
  long progFaults = 0, baseFaults = 0;
  for (int round = 0; round < rounds; ++round)
    for (int i = 0; i < 2 * runs; ++i) {
      bool first = (i + round) % 2 == 0;
      long faults = 0;
      double t = timedRun(first ? progArgv : baseArgv, actions, faults);
      if (t < 0) {
        printf("bench: %s failed in round %d\n", first ? prog : base, round + 1);
        return 1;
      }
      (first ? progTimes : baseTimes).push_back(t);
      (first ? progFaults : baseFaults) += faults;
    }
  double progMin = *std::min_element(progTimes.begin(), progTimes.end());
  double baseMin = *std::min_element(baseTimes.begin(), baseTimes.end());
  double progMedian = median(progTimes), baseMedian = median(baseTimes);
  printf(
      "bench: %d rounds of %d listings each, taking turns: median %.2f ms against the floor's %.2f "
      "ms, ratio %.3f; minimum %.2f ms against %.2f ms, ratio %.3f; page faults per listing "
      "%.1f against %.1f\n",
      rounds, runs, progMedian * 1e3, baseMedian * 1e3, progMedian / baseMedian, progMin * 1e3,
      baseMin * 1e3, progMin / baseMin, static_cast<double>(progFaults) / (rounds * runs),
      static_cast<double>(baseFaults) / (rounds * runs));
  return 0;
}

// The resident memory of a stopped process, counted from its page tables.
long residentKiB(pid_t pid) {
  char path[40], line[128];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
  long kib = -1;
  if (FILE* f = fopen(path, "r")) {
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "Rss: %ld kB", &kib) == 1) break;
    fclose(f);
  }
  return kib;
}

// The child's peak resident memory after exec: its largest resident memory over every
// system-call stop under ptrace. A process gives memory back only through a system
// call, so the largest reading before one is the peak. Neither ru_maxrss, which keeps
// the peak of the forked copy of this process, nor VmHWM, which lags behind the page
// counts of a running task, tells it.
int peakMemory(char** argv) {
  pid_t pid = fork();
  if (pid < 0) {
    perror("bench: fork");
    return 1;
  }
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[0], argv);
    _exit(127);
  }
  int status;
  // The first stop is at exec.
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    printf("bench: %s did not start\n", argv[0]);
    return 1;
  }
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD));
  long peakKiB = residentKiB(pid), signal = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(signal));
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break;
    signal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
    if (signal == 0) peakKiB = std::max(peakKiB, residentKiB(pid));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || peakKiB < 0) {
    printf("bench: %s failed, or its memory could not be read\n", argv[0]);
    return 1;
  }
  printf("bench: peak resident memory after exec: %ld KiB (Rss at every system call)\n", peakKiB);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "fill") == 0) return fill(atoi(argv[2]), atoi(argv[3]));
  if (argc == 6 && strcmp(argv[1], "race") == 0)
    return race(atoi(argv[2]), atoi(argv[3]), argv[4], argv[5]);
  if (argc >= 3 && strcmp(argv[1], "peak") == 0) return peakMemory(argv + 2);
  fprintf(
      stderr,
      "usage: bench fill CARD MAX | bench race ROUNDS RUNS PROG BASE | bench peak PROG ARGS...\n");
  return 2;
}
