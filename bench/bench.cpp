// Benchmark helper for the ARMv7 board.
//
//   bench fill CARD MAX          add user-defined controls to CARD until the kernel
//                                refuses one or MAX are added; prints how many
//   bench time RUNS PROG ARGS... run PROG RUNS times, its output to /dev/null; prints
//                                the median wall time and the peak resident memory
//
// The filler cycles through three kinds of control, enumerated ones among them, so
// that a listing also pays for item names.
#include <fcntl.h>
#include <sound/asound.h>
#include <spawn.h>
#include <sys/ioctl.h>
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

#include "filler.hpp"

namespace {

int fill(int card, int max) {
  char path[32];
  snprintf(path, sizeof path, "/dev/snd/controlC%d", card);
  int fd = open(path, O_RDWR);
  if (fd < 0) {
    perror(path);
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

int timeRuns(int runs, char** argv) {
  std::vector<double> times;
  long peakKiB = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (int i = 0; i < runs; ++i) {
    // posix_spawn starts the child without a copy of this process, so the child's
    // peak resident memory is korvel's alone.
    double start = now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
      perror("bench: spawn");
      return 1;
    }
    int status;
    rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) {
      perror("bench: wait");
      return 1;
    }
    times.push_back(now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      printf("bench: %s failed in run %d\n", argv[0], i + 1);
      return 1;
    }
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
  }
  std::sort(times.begin(), times.end());
  double median = runs % 2 ? times[runs / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
  printf("bench: median of %d runs: %.2f ms; peak resident memory: %ld KiB\n", runs, median * 1e3,
         peakKiB);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "fill") == 0) return fill(atoi(argv[2]), atoi(argv[3]));
  if (argc >= 4 && strcmp(argv[1], "time") == 0) return timeRuns(atoi(argv[2]), argv + 3);
  fprintf(stderr, "usage: bench fill CARD MAX | bench time RUNS PROG ARGS...\n");
  return 2;
}
