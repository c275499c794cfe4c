#include "values.hpp"

#include <iterator>

#include "text.hpp"

namespace korvel {

namespace {

struct TypeFacts {
  const char* name;
  std::uint32_t capacity;
};

// Indexed by element type number.
constexpr TypeFacts kTypes[] = {
    {"NONE", 128},  {"BOOL", 128},   {"INT", 128},  {"ENUM", 128},
    {"BYTES", 512}, {"IEC958", 128}, {"INT64", 64},
};
constexpr std::uint32_t kUnknownTypeCapacity = 128;

}  // namespace

std::string typeName(std::uint32_t type) {
  if (type < std::size(kTypes)) return kTypes[type].name;
  return format("TYPE_%d", {type});
}

std::uint32_t valueCapacity(std::uint32_t type) {
  return type < std::size(kTypes) ? kTypes[type].capacity : kUnknownTypeCapacity;
}

std::string formatValue(const Device& device, const elemInfo& info, const elemValue& value) {
  std::uint32_t n = std::min(info.count, valueCapacity(info.type));
  std::string words;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i > 0) words += ' ';
    switch (info.type) {
      case SNDRV_CTL_ELEM_TYPE_BOOLEAN:
        words += getLong(value, i) != 0 ? "On" : "Off";
        break;
      case SNDRV_CTL_ELEM_TYPE_INTEGER:
        words += format("%d", {getLong(value, i)});
        break;
      case SNDRV_CTL_ELEM_TYPE_ENUMERATED: {
        std::uint32_t index = value.value.enumerated[i];
        auto name = getEnumItemName(device, info.id, index);
        words += name && !name->empty() ? *name : format("%d", {index});
        break;
      }
      case SNDRV_CTL_ELEM_TYPE_BYTES:
        words += format("0x%02x", {value.value.bytes[i]});
        break;
      case SNDRV_CTL_ELEM_TYPE_INTEGER64:
        words += format("%d", {value.value.integer64[i]});
        break;
      default:
        words += '?';
        break;
    }
  }
  return words;
}

}  // namespace korvel
