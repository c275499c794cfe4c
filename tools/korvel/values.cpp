#include "values.hpp"

#include <charconv>
#include <cstring>
#include <iterator>

#include "text.hpp"

namespace korvel {

namespace {

struct TypeFacts {
  std::string_view name;
  std::uint32_t capacity;
};

// Indexed by element type number.
constexpr TypeFacts kTypes[] = {
    {"NONE", 128},  {"BOOL", 128},   {"INT", 128},  {"ENUM", 128},
    {"BYTES", 512}, {"IEC958", 128}, {"INT64", 64},
};
constexpr std::uint32_t kUnknownTypeCapacity = 128;

}  // namespace

TypeName typeName(std::uint32_t type) {
  TypeName name;
  if (type < std::size(kTypes)) {
    std::memcpy(name.text_, kTypes[type].name.data(), kTypes[type].name.size());
    name.size_ = kTypes[type].name.size();
  } else {
    std::memcpy(name.text_, "TYPE_", 5);
    name.size_ = static_cast<std::size_t>(
        std::to_chars(name.text_ + 5, std::end(name.text_), type).ptr - name.text_);
  }
  return name;
}

std::uint32_t valueCapacity(std::uint32_t type) {
  return type < std::size(kTypes) ? kTypes[type].capacity : kUnknownTypeCapacity;
}

Result<void> formatValue(Buffer& out, const Device& device, const elemInfo& info,
                         const elemValue& value) {
  std::uint32_t n = std::min(info.count, valueCapacity(info.type));
  elemInfo item;  // the enumerated slots' item requests
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i > 0) out.append(1, ' ');
    switch (info.type) {
      case SNDRV_CTL_ELEM_TYPE_BOOLEAN:
        out.append(getLong(value, i) != 0 ? std::string_view("On") : std::string_view("Off"));
        break;
      case SNDRV_CTL_ELEM_TYPE_INTEGER:
        appendDecimal(out, getLong(value, i));
        break;
      case SNDRV_CTL_ELEM_TYPE_ENUMERATED: {
        std::uint32_t index = value.value.enumerated[i];
        auto name = getEnumItemName(device, info.id, index, item);
        if (!name && cardGone(name.error())) return itemRequestError(info.id, index, name.error());
        if (name && !name->empty())
          out.append(*name);
        else
          appendDecimal(out, index);
        break;
      }
      case SNDRV_CTL_ELEM_TYPE_BYTES:
        appendFormat(out, "0x%02x", {value.value.bytes[i]});
        break;
      case SNDRV_CTL_ELEM_TYPE_INTEGER64:
        appendDecimal(out, value.value.integer64[i]);
        break;
      default:
        out.append(1, '?');
        break;
    }
  }
  return {};
}

}  // namespace korvel
