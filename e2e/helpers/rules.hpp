// The rules that judge a traced run, whatever its K: the run ends by itself with 0 or
// 1, and a failure says why on its last line; after a disconnect, the run ends with
// the disconnect's error and its standard output is a prefix of the undisturbed run's,
// unless the kernel had accepted a write before.
#pragma once

#include <string>
#include <vector>

#include "tracer.hpp"

namespace e2e {

// How the run ended, in words for the frame: "status N", "signal N" or "timed out".
std::string ending(const Traced& run);

// The rules that the run broke, given its standard output and error and the
// undisturbed run's standard output BASE; DISCONNECTS when the change took the card.
std::vector<std::string> broken(bool disconnects, const Traced& run, const std::string& out,
                                const std::string& err, const std::string& base);

}  // namespace e2e
