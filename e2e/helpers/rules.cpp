/*
 * Judges a finished run by its wait status, flags and output, gathering broken rules as text; each
 * early return skips the checks that no longer apply.
 */
#include "rules.hpp"

#include <sys/wait.h>

#include "util.hpp"

namespace e2e {

std::string ending(const Traced& run) {
  if (run.timedOut) return "timed out";
  if (WIFSIGNALED(run.status)) return printed("signal %d", WTERMSIG(run.status));
  return printed("status %d", WEXITSTATUS(run.status));
}

std::vector<std::string> broken(bool disconnects, const Traced& run, const std::string& out,
                                const std::string& err, const std::string& base) {
  std::vector<std::string> b;
  // WEXITSTATUS has a meaning only after a normal exit, so this failure is reported alone.
  if (run.timedOut || !WIFEXITED(run.status)) return {"the run did not exit: " + ending(run)};
  int status = WEXITSTATUS(run.status);
  if (status > 1) b.push_back(printed("exit status %d", status));
  if (status == 1 && (err.empty() || err.back() != '\n')) b.push_back("failure without a message");
  if (!disconnects || !run.stopped) return b;
  // BASE is cut to the output's length: against "ab", "a" or nothing passes and "abc" fails.
  if (out.compare(0, std::string::npos, base, 0, out.size()) != 0)
    b.push_back("standard output is not a prefix of the undisturbed run's");
  if (run.writeAccepted) return b;
  if (status != 1) b.push_back("success after the card went away");
  const std::string tail = "no such device\n";
  // The size test comes first, since the subtraction would wrap on a shorter text.
  if (err.size() < tail.size() || err.compare(err.size() - tail.size(), tail.size(), tail) != 0)
    b.push_back("the last message does not end with the disconnect's error");
  return b;
}

}  // namespace e2e
