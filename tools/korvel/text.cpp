#include "text.hpp"

#include <algorithm>
#include <charconv>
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
  auto it = std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                             [](const Fold& f, char32_t key) { return f.from < key; });
  return it != std::end(kFolds) && it->from == c ? it->to : c;
}

void appendDecimal(std::string& out, std::uint64_t magnitude, bool negative) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  if (negative) out += '-';
  out.append(digits, end);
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

std::string format(std::string_view directives, std::initializer_list<Arg> args) {
  std::string out;
  const Arg* arg = args.begin();
  for (std::size_t i = 0; i < directives.size(); ++i) {
    char c = directives[i];
    if (c != '%' || i + 1 == directives.size()) {
      out += c;
      continue;
    }
    bool left = false, zero = false;
    std::size_t width = 0;
    for (++i; i < directives.size(); ++i) {
      if (directives[i] == '-')
        left = true;
      else if (directives[i] == '0' && width == 0)
        zero = true;
      else
        break;
    }
    for (; i < directives.size() && directives[i] >= '0' && directives[i] <= '9'; ++i)
      width = width * 10 + static_cast<std::size_t>(directives[i] - '0');
    char conversion = i < directives.size() ? directives[i] : '%';
    if (conversion == '%' || arg == args.end()) {
      out += '%';
      continue;
    }
    std::string field;
    switch (conversion) {
      case 'd':
        if (arg->kind_ == Arg::Kind::Signed)
          appendDecimal(field,
                        arg->signed_ < 0 ? 0 - static_cast<std::uint64_t>(arg->signed_)
                                         : static_cast<std::uint64_t>(arg->signed_),
                        arg->signed_ < 0);
        else if (arg->kind_ == Arg::Kind::Unsigned)
          appendDecimal(field, arg->unsigned_, false);
        break;
      case 'x': {
        std::uint64_t number = arg->kind_ == Arg::Kind::Signed
                                   ? static_cast<std::uint64_t>(arg->signed_)
                                   : arg->unsigned_;
        char digits[20];
        auto end = std::to_chars(digits, digits + sizeof digits, number, 16).ptr;
        field.assign(digits, end);
        break;
      }
      default:  // s, v
        field = arg->text_;
        break;
    }
    ++arg;
    std::size_t length = codePointCount(field);
    std::size_t fill = width > length ? width - length : 0;
    if (left) {
      out += field;
      out.append(fill, ' ');
    } else {
      out.append(fill, zero ? '0' : ' ');
      out += field;
    }
  }
  return out;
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
  for (; !text.empty(); ++count) text.remove_prefix(decodeUtf8(text).length);
  return count;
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

std::string errnoText(int number) {
  if (number >= 1 && number <= static_cast<int>(std::size(kErrnoTexts)) && *kErrnoTexts[number - 1])
    return kErrnoTexts[number - 1];
  return format("errno %d", {number});
}

Error Error::fromErrno(int number) { return {errnoText(number), number}; }

}  // namespace korvel
