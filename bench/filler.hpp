// The controls that the benchmark adds to the loopback card, for the board's helper
// and for the model that counts the requests of one listing.
#pragma once

namespace bench {

// Control k is a BOOLEAN of 1 value, an INTEGER of 2 or an ENUMERATED of 1, by k % 3.
inline constexpr int kKinds = 3;
inline constexpr char kItems[] = "Low\0Mid\0High\0Auto\0";
inline constexpr char kNameFormat[] = "Bench Control %04d";

}  // namespace bench
