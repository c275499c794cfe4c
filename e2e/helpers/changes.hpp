// The changes that the fault helper makes to a card at a stopped request, a row each
// of one table, and the cards put back as the case found them between runs.
#pragma once

#include <sound/asound.h>
#include <sys/types.h>

#include <string>

namespace e2e {

// A change at its stop: the request's card and element, and what the change did,
// for the restore after the run.
struct Stop {
  int card;
  bool hasId;
  snd_ctl_elem_id id;
  std::string device, driver;
  pid_t writer = -1;
};

struct Change {
  const char* name;
  std::string (*make)(Stop&);  // what it did, in words for the frame
  void (*after)(Stop&);        // once the run has ended; may be null
  bool disconnects;            // the rules of a card gone away hold
};

// The row of NAME, or null.
const Change* changeNamed(const char* name);

// The test card is made anew when its element count is no longer TEST_COUNT, since the
// kernel numbers an added element past every earlier one; then CARD, the run's (or -1),
// and a remade test card get their values saved in STATE back.
void settle(const char* state, int card, long testCount);

}  // namespace e2e
