// Every text korvel prints, as printf-style formats (see Format in format.hpp).
#pragma once

#include "format.hpp"

namespace korvel::msg {

// Ends a run, on standard error.
constexpr Format kError = "Error: %v\n";
constexpr Format kOpen = "open %s: %v";
constexpr Format kListCount = "ELEM_LIST count: %v";
constexpr Format kListIds = "ELEM_LIST ids: %v";
constexpr Format kWriteStdout = "write stdout: %v";
constexpr Format kIdNotFound = "Error: control %d not found: %v\n";
constexpr Format kNameNotFound = "Error: control '%s' not found\n";
constexpr Format kReadFailed = "Error reading control: %v\n";
constexpr Format kSetFailed = "Error setting control '%s' to '%s': %v\n";
constexpr Format kInvalidInteger = "invalid integer: %s";
constexpr Format kEnumValueNotFound = "enum value '%s' not found (items: %d)";
constexpr Format kUnsupportedType = "unsupported type: %s";
constexpr Format kNotEnum = "Error: control '%s' is %s, not ENUM\n";
// The request that failed because the card went away, where the mode has no message
// of its own for it: ELEM_INFO of an element, ELEM_READ, ELEM_INFO of an item.
constexpr Format kElemInfo = "ELEM_INFO %d: %v";
constexpr Format kElemRead = "ELEM_READ %d: %v";
constexpr Format kItemInfo = "ELEM_INFO %d item %d: %v";

// The listing.
constexpr Format kNoControls = "No mixer controls found\n";
constexpr Format kControlCount = "Number of controls: %d\n";
constexpr Format kInfoFailed = "  %d: error getting info: %v\n";  // standard error
constexpr Format kRow = "%-4d\t%-4s\t%-2d\t%-44s\t%s\n";
constexpr Format kRowReadError = "%-4d\t%-4s\t%-2d\t%-44s\t(read error)\n";

// Reading and writing one control.
constexpr Format kValues = "%s: %s\n";

// The enumerated item dump.
constexpr Format kEnumHeader = "Control '%s' (numid=%d): ENUM, %d items, %d values\n";
constexpr Format kItemError = "  [%d] error: %v\n";
constexpr Format kItem = "  [%d] %s\n";
constexpr Format kItemNameless = "  [%d] (empty name) hex[0:96]:";
constexpr Format kHexOffset = "\n    [%3d] ";
constexpr Format kHexByte = "%02x ";
constexpr Format kCurrentValue = "Current value: %s\n";

}  // namespace korvel::msg
