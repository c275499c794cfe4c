#include "text.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace korvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Fold {
  char32_t from, to;
};
constexpr Fold kFolds[] = {
#include "casefold_table.inc"
};

constexpr const char* kErrnoTexts[] = {
#include "errno_table.inc"
};

char32_t fold(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  auto it = std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                             [](const Fold& f, char32_t key) { return f.from < key; });
  return it != std::end(kFolds) && it->from == c ? it->to : c;
}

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

template <class T>
std::optional<T> readDecimal(std::string_view text, bool signAllowed) {
  std::string_view digits = text;
  if (signAllowed && !digits.empty() && (digits[0] == '+' || digits[0] == '-'))
    digits.remove_prefix(1);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // from_chars takes a "-" itself but not a "+".
  if (text[0] == '+') text.remove_prefix(1);
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void appendFormat(Buffer& out, std::string_view directives, std::initializer_list<Arg> args) {
  const Arg* arg = args.begin();
  const char* p = directives.data();
  const char* const end = p + directives.size();
  while (p != end) {
    const char* percent = static_cast<const char*>(std::memchr(p, '%', end - p));
    if (!percent) percent = end;
    out.append({p, static_cast<std::size_t>(percent - p)});
    if (percent == end) return;
    p = percent + 1;
    if (p == end) {
      out.append(1, '%');
      return;
    }
    bool left = false, zero = false;
    for (; p != end && (*p == '-' || *p == '0'); ++p) (*p == '-' ? left : zero) = true;
    std::size_t width = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
      width = width * 10 + static_cast<std::size_t>(*p - '0');
    char conversion = p != end ? *p++ : '%';
    if (conversion == '%' || arg == args.end()) {
      out.append(1, '%');
      continue;
    }
    char digits[24];
    std::string_view field;
    bool ascii = true;
    if (conversion == 'd' || conversion == 'x') {
      std::uint64_t magnitude = arg->unsigned_;
      char* first = digits + 1;  // room for a sign
      if (arg->kind_ == Arg::Kind::Signed) {
        magnitude = static_cast<std::uint64_t>(arg->signed_);
        if (conversion == 'd' && arg->signed_ < 0) magnitude = 0 - magnitude;
      }
      char* last =
          std::to_chars(first, std::end(digits), magnitude, conversion == 'd' ? 10 : 16).ptr;
      if (conversion == 'd' && arg->kind_ == Arg::Kind::Signed && arg->signed_ < 0) *--first = '-';
      if (arg->kind_ != Arg::Kind::Text) field = {first, static_cast<std::size_t>(last - first)};
    } else {  // s, v
      field = arg->text_;
      ascii = false;
    }
    ++arg;
    std::size_t length = width == 0 ? 0 : ascii ? field.size() : codePointCount(field);
    std::size_t fill = width > length ? width - length : 0;
    if (!left) out.append(fill, zero ? '0' : ' ');
    out.append(field);
    if (left) out.append(fill, ' ');
  }
}

Buffer format(std::string_view directives, std::initializer_list<Arg> args) {
  Buffer out;
  appendFormat(out, directives, args);
  return out;
}

void appendDecimal(Buffer& out, std::int64_t number) {
  char digits[24];
  out.append({digits, static_cast<std::size_t>(std::to_chars(digits, std::end(digits), number).ptr -
                                               digits)});
}

Error wrapped(std::string_view directives, const Error& error) {
  return {format(directives, {error}), error.number};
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

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    Decoded x = decodeUtf8(a), y = decodeUtf8(b);
    if (fold(x.codePoint) != fold(y.codePoint)) return false;
    a.remove_prefix(x.length);
    b.remove_prefix(y.length);
  }
  return a.empty() && b.empty();
}

std::optional<std::uint32_t> readUnsigned32(std::string_view text) {
  return readDecimal<std::uint32_t>(text, false);
}
std::optional<std::int32_t> readSigned32(std::string_view text) {
  return readDecimal<std::int32_t>(text, true);
}
std::optional<std::int64_t> readSigned64(std::string_view text) {
  return readDecimal<std::int64_t>(text, true);
}

Buffer errnoText(int number) {
  if (number >= 1 && number <= static_cast<int>(std::size(kErrnoTexts)) && *kErrnoTexts[number - 1])
    return Buffer(kErrnoTexts[number - 1]);
  return format("errno %d", {number});
}

Error Error::fromErrno(int number) { return {errnoText(number), number}; }

}  // namespace korvel
