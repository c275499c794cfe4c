#include "utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace korvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Runs of code points that fold alike: first, first + stride, ... (count of them)
// fold to themselves plus delta.
struct FoldRun {
  char32_t first;
  std::int32_t delta;
  std::uint16_t count, stride;
};
constexpr FoldRun kFolds[] = {
#include "casefold_table.inc"
};

// The length of the run of ASCII bytes that text starts with, a word at a time.
std::size_t asciiPrefix(std::string_view text) {
  std::size_t i = 0;
  for (std::uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080u) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

char32_t foldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  auto run = std::upper_bound(std::begin(kFolds), std::end(kFolds), c,
                              [](char32_t key, const FoldRun& r) { return key < r.first; });
  if (run == std::begin(kFolds)) return c;
  --run;
  char32_t offset = c - run->first;
  if (offset % run->stride != 0 || offset / run->stride >= run->count) return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

Decoded decodeUtf8(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t c, least;
  if (lead >= 0xC0 && lead < 0xE0)
    length = 2, c = lead & 0x1F, least = 0x80;
  else if (lead >= 0xE0 && lead < 0xF0)
    length = 3, c = lead & 0x0F, least = 0x800;
  else if (lead >= 0xF0 && lead < 0xF8)
    length = 4, c = lead & 0x07, least = 0x10000;
  else
    return {kReplacement, 1};
  if (text.size() < length) return {kReplacement, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {kReplacement, 1};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kReplacement, 1};
  return {c, length};
}

std::size_t codePointCount(std::string_view text) {
  std::size_t count = 0;
  for (;;) {
    std::size_t ascii = asciiPrefix(text);
    count += ascii;
    text.remove_prefix(ascii);
    if (text.empty()) return count;
    text.remove_prefix(decodeUtf8(text).length);
    ++count;
  }
}

std::size_t wholeCodePointBytes(std::string_view text) {
  // The last byte that is no continuation byte begins the last sequence, of at most 4.
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    std::size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : byte < 0xF8 ? 4 : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    Decoded x = decodeUtf8(a), y = decodeUtf8(b);
    if (foldCase(x.codePoint) != foldCase(y.codePoint)) return false;
    a.remove_prefix(x.length);
    b.remove_prefix(y.length);
  }
  return a.empty() && b.empty();
}

}  // namespace korvel
