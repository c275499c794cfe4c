// The texts of error numbers, from a table of this build's ABI. No locale.
#pragma once

#include "buffer.hpp"

namespace korvel {

// The description of an error number, or "errno N" where it has none.
Buffer errnoText(int number);

}  // namespace korvel
