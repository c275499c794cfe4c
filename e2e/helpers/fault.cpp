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
//
// Exit status 0, or 1 when a run broke a rule; 2 when the helper itself failed. Each
// broken rule is also a line of /tmp/fault.rules, added to what is there, which the
// board's init passes on apart from the output: a run that breaks a rule fails
// whatever its golden file holds. The tracer (tracer.cpp) stops the run, the table
// of changes (changes.cpp) changes the card, the rules (rules.cpp) judge the run.
// Built static for the board's ABI, that of the program it traces.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "card.hpp"
#include "changes.hpp"
#include "control.hpp"
#include "rules.hpp"
#include "tracer.hpp"
#include "util.hpp"

namespace {

using e2e::printed;

const char kOut[] = "/tmp/fault.out";
const char kErr[] = "/tmp/fault.err";

// A run with the change at its K-th request: what that request was ("" when it never
// came) and what the change did.
struct Run {
  e2e::Traced traced;
  std::string stopped, done;
};

Run runWith(const e2e::Launcher& launcher, const e2e::Change& change, int k) {
  Run run;
  e2e::Stop stop{};
  run.traced = e2e::trace(launcher, k, [&](const e2e::Request& r) {
    stop.card = r.card;
    stop.hasId = r.hasId;
    stop.id = r.id;
    run.stopped = r.name ? r.name : printed("request 0x%x", r.number);
    if (r.hasId) run.stopped += printed(" numid=%u", r.id.numid);
    run.done = change.make(stop);
  });
  if (change.after && run.traced.stopped) change.after(stop);
  return run;
}

// Prints the frame of the K-th run; 1 when it broke a rule.
int report(const e2e::Change& change, int k, const Run& run, const std::string& base) {
  std::string out = e2e::slurp(kOut), err = e2e::slurp(kErr);
  std::vector<std::string> rules = e2e::broken(change.disconnects, run.traced, out, err, base);
  printf("== %d %s: %s; %s\n", k, run.stopped.empty() ? "(no such request)" : run.stopped.c_str(),
         run.done.empty() ? "no change" : run.done.c_str(), e2e::ending(run.traced).c_str());
  fwrite(out.data(), 1, out.size(), stdout);
  fprintf(stderr, "== %d\n", k);
  fwrite(err.data(), 1, err.size(), stderr);
  for (const std::string& r : rules) {
    fprintf(stderr, "fault: broken rule: %s\n", r.c_str());
    e2e::recordBroken(printed("run %d, %s: %s", k,
                              run.stopped.empty() ? "no such request" : run.stopped.c_str(),
                              r.c_str()));
  }
  return rules.empty() ? 0 : 1;
}

// The case: the run undisturbed, then with the change at each of its requests in turn.
int each(const e2e::Change& change, const char* state, char** argv) {
  long testCount = e2e::countOfCard(e2e::kTestCard);
  e2e::Launcher launcher(argv, kOut, kErr);
  e2e::Traced base = e2e::trace(launcher, 0, nullptr);
  if (base.timedOut || !WIFEXITED(base.status))
    e2e::die("the undisturbed run ended with %s", e2e::ending(base).c_str());
  std::string baseOut = e2e::slurp(kOut);
  e2e::settle(state, base.card, testCount);
  int worst = 0;
  for (int k = 1; k <= base.requests; ++k) {
    Run run = runWith(launcher, change, k);
    worst = std::max(worst, report(change, k, run, baseOut));
    e2e::settle(state, run.traced.card, testCount);
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  const e2e::Change* change = argc >= 4 ? e2e::changeNamed(argv[1]) : nullptr;
  if (change) return each(*change, argv[2], argv + 3);
  fprintf(stderr, "usage: fault CHANGE STATE PROGRAM ARGS...\n");
  return 2;
}
