#include "values.hpp"

#include <bit>
#include <cstring>
#include <iterator>

#include "format.hpp"
#include "hot.hpp"
#include "messages.hpp"

namespace korvel {

namespace {

// Indexed by element type number: the names, and the slots that a value record holds,
// which every row reads (KORVEL_ROW_DATA).
constexpr std::string_view kTypeNames[] = {"NONE",  "BOOL",   "INT",  "ENUM",
                                           "BYTES", "IEC958", "INT64"};
KORVEL_ROW_DATA constexpr std::uint32_t kCapacities[] = {128, 128, 128, 128, 512, 128, 64};
static_assert(std::size(kCapacities) == std::size(kTypeNames));
constexpr std::uint32_t kUnknownTypeCapacity = 128;

// The common row's type column: the name of each type up to ENUM, padded to the
// column's four places, as the word that holds those bytes in memory.
constexpr std::uint32_t typeWord(const char (&name)[5]) {
  std::uint32_t word = 0;
  for (int i = 0; i < 4; ++i) {
    int shift = std::endian::native == std::endian::little ? 8 * i : 24 - 8 * i;
    word |= std::uint32_t{static_cast<unsigned char>(name[i])} << shift;
  }
  return word;
}
KORVEL_ROW_DATA constexpr std::uint32_t kTypeColumns[] = {typeWord("NONE"), typeWord("BOOL"),
                                                          typeWord("INT "), typeWord("ENUM")};
static_assert(std::size(kTypeColumns) == SNDRV_CTL_ELEM_TYPE_ENUMERATED + 1);

// The common row's widths, as msg::kRow gives them.
constexpr std::size_t kIdPlaces = 4, kCountPlaces = 2, kNamePlaces = kNameBytes;

// Copies the element's name into its column of the row, padded with spaces to its
// places: one pass of words, as a name lies on a 4-byte boundary, that finds the NUL
// and whether every byte before it is ASCII, whose width is its length. Returns the
// end, or nullptr when the name is not all ASCII.
char* nameColumn(char* to, const elemID& id) {
  const char* name = reinterpret_cast<const char*>(id.Name);
  constexpr std::uint32_t kSpaces = 0x20202020u;
  std::uint32_t high = 0;
  std::size_t at = 0;
  for (; at < kNameBytes; at += sizeof(AlignedWord)) {
    AlignedWord word = *reinterpret_cast<const AlignedWord*>(name + at);
    std::uint32_t zero = (word - 0x01010101u) & ~word & 0x80808080u;
    if (zero == 0) {
      high |= word;
      storeWord(to + at, word);
      continue;
    }
    if constexpr (std::endian::native == std::endian::little) {
      // The word's bytes before its first NUL, whose top bit is the lowest one set
      // (bytes above it may be marked too), then spaces to the column's end.
      std::uint32_t before = ((zero & (0 - zero)) >> 7) - 1;
      high |= word & before;
      storeWord(to + at, (word & before) | (kSpaces & ~before));
      for (at += sizeof(AlignedWord); at < kNameBytes; at += sizeof(AlignedWord)) {
        storeWord(to + at, kSpaces);
        asm volatile("" ::: "memory");
      }
    } else {
      for (; name[at] != 0; ++at) {
        high |= static_cast<unsigned char>(name[at]);
        to[at] = name[at];
      }
      fillShort(to + at, kNamePlaces - at, ' ');
    }
    break;
  }
  if (high & 0x80808080u) return nullptr;
  return to + kNamePlaces;
}

// The digits of number, under 10000, left-aligned in a column of Places and the tab
// after it: the spaces and the tab first, the digits over them.
template <std::size_t Places>
char* leftColumn(char* to, std::uint32_t number) {
  storeWord(to, 0x20202020u);  // four spaces, of which the column takes Places
  to[Places] = '\t';
  char* end = to + (number < 10 ? 1 : number < 100 ? 2 : number < 1000 ? 3 : 4);
  do {
    // number / 10 for number under 43690, by a multiplication: ARMv5TE and ARMv7-A
    // have no divide instruction.
    std::uint32_t tenth = (number * 52429u) >> 19;
    *--end = static_cast<char>('0' + (number - tenth * 10));
    number = tenth;
  } while (number != 0);
  return to + Places + 1;
}

}  // namespace

TypeName typeName(std::uint32_t type) {
  TypeName name;
  if (type < std::size(kTypeNames)) {
    std::memcpy(name.text_, kTypeNames[type].data(), kTypeNames[type].size());
    name.size_ = kTypeNames[type].size();
  } else {
    char digits[10];
    char* first = std::end(digits);
    do {
      *--first = static_cast<char>('0' + type % 10);
      type /= 10;
    } while (type != 0);
    std::memcpy(name.text_, "TYPE_", 5);
    std::size_t count = static_cast<std::size_t>(std::end(digits) - first);
    std::memcpy(name.text_ + 5, first, count);
    name.size_ = 5 + count;
  }
  return name;
}

std::uint32_t valueCapacity(std::uint32_t type) {
  return type < std::size(kCapacities) ? kCapacities[type] : kUnknownTypeCapacity;
}

KORVEL_ROW_PATH void appendRow(Buffer& row, const elemID& id, const elemInfo& info,
                               const Buffer& values) {
  // The common row is written only where it fits without growing the buffer, whatever
  // the name: there appendFormat's room, which counts the name's bytes, needs no more.
  if (id.Numid < 10000 && info.type <= SNDRV_CTL_ELEM_TYPE_ENUMERATED && info.count < 100) {
    if (char* to = row.spare(msg::kRow.fixed() + 20 + 4 + 20 + kNameBytes + values.view().size())) {
      to = leftColumn<kIdPlaces>(to, id.Numid);
      storeWord(to, kTypeColumns[info.type]);
      to[4] = '\t';
      to += 5;
      to = leftColumn<kCountPlaces>(to, info.count);
      if ((to = nameColumn(to, id))) {
        *to++ = '\t';
        to = copyShort(to, values.view().data(), values.view().size());
        *to++ = '\n';
        row.keep(to);
        if (values.failed()) row.fail();
        return;
      }
    }
  }
  appendFormat(row, msg::kRow, {id.Numid, typeName(info.type), info.count, nameStr(id), values});
}

KORVEL_ROW_PATH Result<void> formatValue(Buffer& out, const Device& device, const elemInfo& info,
                                         const elemValue& value, elemInfo& item) {
  std::uint32_t n = std::min(info.count, valueCapacity(info.type));
  // Switches and numbers are written directly where the most that they take fits
  // without growing the buffer; appending them one by one asks no more room there.
  if (info.type == SNDRV_CTL_ELEM_TYPE_BOOLEAN || info.type == SNDRV_CTL_ELEM_TYPE_INTEGER) {
    if (char* to = out.spare(n * (1 + kMostDecimalBytes))) {
      for (std::uint32_t i = 0; i < n; ++i) {
        if (i > 0) *to++ = ' ';
        long slot = getLong(value, i);
        if (info.type == SNDRV_CTL_ELEM_TYPE_INTEGER)
          to = putDecimal(to, slot);
        else
          to = slot != 0 ? copyShort(to, "On", 2) : copyShort(to, "Off", 3);
      }
      out.keep(to);
      return {};
    }
  }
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
        if (!name && cardGone(name.error())) return name.error();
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
