// The tracer of the fault helper: runs a program under ptrace, with a seccomp filter
// that stops it at its ioctl calls only, and hands the K-th request on a sound card's
// control device to a callback while the program waits at that request's entry.
#pragma once

#include <sound/asound.h>
#include <sys/types.h>

#include <functional>

namespace e2e {

// Every run is forked by one launcher that holds the filter: a filter installed anew
// for each run costs the emulated board more than the run itself.
class Launcher {
 public:
  // ARGV is the program and its words; each run's standard output and error go to
  // OUT and ERR.
  Launcher(char** argv, const char* out, const char* err);
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  pid_t launch() const;  // a new run, stopped before it has done anything

 private:
  pid_t pid_;
  int go_;  // a byte written here forks a run
};

// The request that the program is about to make.
struct Request {
  int card;          // whose control device it is made on
  unsigned number;   // the request as the program gave it
  const char* name;  // ELEM_LIST, ELEM_INFO, ELEM_READ, ELEM_WRITE, or null for another
  bool hasId;        // INFO, READ and WRITE name an element; a listing does not
  snd_ctl_elem_id id;
};

struct Traced {
  int card = -1;               // whose control device the program opened
  int requests = 0;            // control requests made
  int status = -1;             // wait status
  bool timedOut = false;       // killed at the run's bound
  bool stopped = false;        // the K-th request came
  bool writeAccepted = false;  // a WRITE before the K-th request succeeded
};

// One run of the program. At its K-th control request (none when K is 0) AT is
// called, the run's bound held while it waits for a driver.
Traced trace(const Launcher& launcher, int k, const std::function<void(const Request&)>& at);

}  // namespace e2e
