// How element types and values read as text, the same in every mode.
#pragma once

#include <cstdint>
#include <string_view>

#include "abi.hpp"
#include "buffer.hpp"
#include "device.hpp"

namespace korvel {

// A type's name, held by value: "TYPE_<n>" is made for each unknown number.
class TypeName {
 public:
  operator std::string_view() const { return {text_, size_}; }

 private:
  friend TypeName typeName(std::uint32_t type);
  char text_[sizeof "TYPE_4294967295"];
  std::size_t size_;
};

// "BOOL", "INT", ... for the known types, "TYPE_<n>" for any other number.
TypeName typeName(std::uint32_t type);

// How many value slots of its type the value area holds.
std::uint32_t valueCapacity(std::uint32_t type);

// Appends the listing's row of an element as appendFormat(row, msg::kRow, ...) does,
// its values already formatted. The common row (an id under 10000, a type of NONE,
// BOOL, INT or ENUM, a count under 100 and an ASCII name) is written directly, in the
// room that appendFormat asks for. Values whose bytes were dropped fail the row, as a
// format's argument does.
void appendRow(Buffer& row, const elemID& id, const elemInfo& info, const Buffer& values);

// Appends the element's values as words joined by single spaces. Enumerated slots
// show their item's name, fetched from the device, or the index when there is no name.
// Fails only when the card went away while a name was fetched (Request::ItemInfo);
// item is the record of those requests.
Result<void> formatValue(Buffer& out, const Device& device, const elemInfo& info,
                         const elemValue& value, elemInfo& item);

}  // namespace korvel
