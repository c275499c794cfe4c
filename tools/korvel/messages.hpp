// Every text korvel prints, as printf-style formats (see format() in text.hpp).
#pragma once

namespace korvel::msg {

// Ends a run, on standard error.
constexpr char kError[] = "Error: %v\n";
constexpr char kOpen[] = "open %s: %v";
constexpr char kListCount[] = "ELEM_LIST count: %v";
constexpr char kListIds[] = "ELEM_LIST ids: %v";
constexpr char kWriteStdout[] = "write stdout: %v";
constexpr char kIdNotFound[] = "Error: control %d not found: %v\n";
constexpr char kNameNotFound[] = "Error: control '%s' not found\n";
constexpr char kReadFailed[] = "Error reading control: %v\n";
constexpr char kSetFailed[] = "Error setting control '%s' to '%s': %v\n";
constexpr char kInvalidInteger[] = "invalid integer: %s";
constexpr char kEnumValueNotFound[] = "enum value '%s' not found (items: %d)";
constexpr char kUnsupportedType[] = "unsupported type: %s";
constexpr char kNotEnum[] = "Error: control '%s' is %s, not ENUM\n";

// The listing.
constexpr char kNoControls[] = "No mixer controls found\n";
constexpr char kControlCount[] = "Number of controls: %d\n";
constexpr char kInfoFailed[] = "  %d: error getting info: %v\n";  // standard error
constexpr char kRow[] = "%-4d\t%-4s\t%-2d\t%-44s\t%s\n";
constexpr char kRowReadError[] = "%-4d\t%-4s\t%-2d\t%-44s\t(read error)\n";

// Reading and writing one control.
constexpr char kValues[] = "%s: %s\n";

// The enumerated item dump.
constexpr char kEnumHeader[] = "Control '%s' (numid=%d): ENUM, %d items, %d values\n";
constexpr char kItemError[] = "  [%d] error: %v\n";
constexpr char kItem[] = "  [%d] %s\n";
constexpr char kItemNameless[] = "  [%d] (empty name) hex[0:96]:";
constexpr char kHexOffset[] = "\n    [%3d] ";
constexpr char kHexByte[] = "%02x ";
constexpr char kCurrentValue[] = "Current value: %s\n";

}  // namespace korvel::msg
