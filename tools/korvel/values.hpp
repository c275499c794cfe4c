// How element types and values read as text, the same in every mode.
#pragma once

#include <cstdint>
#include <string>

#include "abi32.hpp"
#include "device.hpp"

namespace korvel {

// "BOOL", "INT", ... for the known types, "TYPE_<n>" for any other number.
std::string typeName(std::uint32_t type);

// How many value slots of its type the value area holds.
std::uint32_t valueCapacity(std::uint32_t type);

// The element's values as words joined by single spaces. Enumerated slots show their
// item's name, fetched from the device, or the index when there is no name.
std::string formatValue(const Device& device, const elemInfo& info, const elemValue& value);

}  // namespace korvel
