// Board helper of the stress cases, which load the card as a whole rather than change
// it at one request:
//
//   stress fill CARD MAX                 adds user-defined controls to CARD until MAX
//                                        are there or the kernel refuses one
//   stress shared ROUNDS PROGRAM         8 runs of PROGRAM at once on card 1, ROUNDS
//                                        times each: listers, readers, writers of the
//                                        same controls; the time goes to the console
//   stress starved KIB PROGRAM ARGS...   PROGRAM in an address space of KIB KiB; its
//                                        standard output, error and status are the case's
//   stress starved-fit KIB PROGRAM ARGS...  the same at the first limit, by pages from
//                                        KIB up to a MiB above it, at which the element
//                                        identities fit (found by halving); that limit
//                                        goes to the console, and the listing must go on
//                                        there to its end
//
// Exit status 0, or 1 when a run broke a rule (a starved case: the program's own);
// 2 when the helper itself failed. Each broken rule is also a line of
// /tmp/fault.rules, as the fault helper writes them.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "card.hpp"
#include "control.hpp"
#include "util.hpp"

namespace {

using e2e::die;
using e2e::printed;

// ---- The card filled for the starved cases.

int fill(int card, int max) {
  int fd = e2e::openCard(card);
  if (fd < 0) die("open %s: %s", e2e::controlPath(card).text, strerror(errno));
  long n = e2e::countOf(fd);
  int added = 0;
  while (n + added < max && e2e::addSwitch(fd, "Fill %05d", added)) ++added;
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
  long rows = e2e::countOfCard(e2e::kTestCard);
  if (rows < 0)
    die("count the controls of card %d: %s", e2e::kTestCard, strerror(static_cast<int>(-rows)));
  double start = e2e::now();
  std::vector<pid_t> pids;
  for (const Role& role : kRoles) {
    pid_t pid = fork();
    if (pid == 0) {
      std::string bad = runRole(role, rows, rounds, program);
      if (!bad.empty()) {
        std::string who = role.args[0] ? role.args[0] : "listing";
        if (role.args[0] && role.args[1]) who += printed(" %s", role.args[1]);
        printf("fault: %s: %s\n", who.c_str(), bad.c_str());
        e2e::recordBroken(who + ": " + bad);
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
  double seconds = e2e::now() - start;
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

// ---- Starved: the program in an address space of a few pages more or less.

const char kStarvedOut[] = "/tmp/starved.out";
const char kStarvedErr[] = "/tmp/starved.err";

struct Starved {
  long kib;
  int status;  // as the shell gives it: 128 and the signal for a killed run
  std::string out, err;
};

Starved runIn(long kib, char** argv) {
  pid_t pid = fork();
  if (pid < 0) die("fork: %s", strerror(errno));
  if (pid == 0) {
    rlimit limit{static_cast<rlim_t>(kib) * 1024, static_cast<rlim_t>(kib) * 1024};
    int o = open(kStarvedOut, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(kStarvedErr, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status;
  while (waitpid(pid, &status, 0) != pid)
    if (errno != EINTR) die("wait: %s", strerror(errno));
  return {kib, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          e2e::slurp(kStarvedOut), e2e::slurp(kStarvedErr)};
}

// Whether the element identities fit: no line of the run's says that they did not.
bool fits(const Starved& run) {
  const std::string refused = "Error: ELEM_LIST ids:";
  for (size_t at = 0; at < run.err.size(); at = run.err.find('\n', at) + 1) {
    if (run.err.compare(at, refused.size(), refused) == 0) return false;
    if (run.err.find('\n', at) == std::string::npos) break;
  }
  return true;
}

// The run's output as the case's, and the rules of a starved run whatever the limit:
// it exits with 0 or 1, and a failure's last message ends with the allocation's error.
int judged(const Starved& run) {
  fwrite(run.out.data(), 1, run.out.size(), stdout);
  fwrite(run.err.data(), 1, run.err.size(), stderr);
  if (run.status > 1) e2e::recordBroken(printed("exit status %d", run.status));
  const std::string tail = ": cannot allocate memory\n";
  const std::string& err = run.err;
  if (run.status == 1 &&
      (err.size() < tail.size() || err.compare(err.size() - tail.size(), tail.size(), tail) != 0))
    e2e::recordBroken("the last message does not end with the allocation's error");
  return run.status;
}

// What a listing that must go on to its end breaks, or "": it exits 0 and shows every row
// that its header counts, each well formed.
std::string judgeWhole(const Starved& run) {
  if (run.status != 0) return printed("exit status %d: %s", run.status, run.err.c_str());
  long rows = 0;
  if (sscanf(run.out.c_str(), "Number of controls: %ld\n", &rows) != 1) return "no header";
  long seen = 0;
  for (size_t at = run.out.find('\n') + 1; at < run.out.size(); ++seen) {
    size_t end = run.out.find('\n', at);
    if (end == std::string::npos) return "unfinished row";
    if (!wellFormedRow(run.out.substr(at, end - at)))
      return "ill-formed row: " + run.out.substr(at, end - at);
    at = end + 1;
  }
  return seen == rows ? "" : printed("%ld rows of %ld", seen, rows);
}

// The identities do not fit at LO and fit at HI, halved while more than a page apart.
// Nothing but the identities takes memory that grows with the card, so the listing goes
// on to its end at HI; what it shows is judged, not kept, as it holds every element that
// the kernel allowed.
int starvedFit(long lo, char** argv) {
  long hi = lo + 1024;
  Starved atHi = runIn(hi, argv);
  if (!fits(atHi)) die("the identities fit under no limit up to %ld KiB", hi);
  if (Starved atLo = runIn(lo, argv); fits(atLo)) hi = lo, atHi = atLo;
  while (hi - lo > 4) {
    long mid = (lo + hi) / 8 * 4;
    Starved run = runIn(mid, argv);
    if (fits(run)) {
      hi = mid, atHi = run;
    } else {
      lo = mid;
    }
  }
  if (FILE* console = fopen("/dev/console", "w")) {
    fprintf(console, "@@F starved: the identities fit from %ld KiB\n", hi);
    fclose(console);
  }
  if (std::string bad = judgeWhole(atHi); !bad.empty()) {
    printf("fault: at the first limit at which the identities fit: %s\n", bad.c_str());
    e2e::recordBroken("at the first limit at which the identities fit: " + bad);
    return 1;
  }
  printf("at the first limit at which the identities fit, the listing went on to its end\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "fill") == 0) return fill(atoi(argv[2]), atoi(argv[3]));
  if (argc == 4 && strcmp(argv[1], "shared") == 0) return shared(atoi(argv[2]), argv[3]);
  if (argc >= 4 && strcmp(argv[1], "starved") == 0) return judged(runIn(atol(argv[2]), argv + 3));
  if (argc >= 4 && strcmp(argv[1], "starved-fit") == 0) return starvedFit(atol(argv[2]), argv + 3);
  fprintf(stderr,
          "usage: stress fill CARD MAX | shared ROUNDS PROGRAM | starved KIB PROGRAM ARGS... |"
          " starved-fit KIB PROGRAM ARGS...\n");
  return 2;
}
