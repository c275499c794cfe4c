#include "format.hpp"

#include <algorithm>
#include <cstring>

#include "hot.hpp"
#include "utf8.hpp"

namespace korvel {

namespace {

// The last digits of a number past 32 bits, written backwards from end until what is
// left of it fits 32 bits; returns the first. Long division of its high word and two
// 16-bit halves keeps the compiler's 64-bit division routines, 2 KB of MIPS code, out
// of the executable. Out of line: few numbers need it.
[[gnu::noinline]] char* wideDigits(std::uint64_t& number, char* end) {
  while (number > UINT32_MAX) {
    auto low = static_cast<std::uint32_t>(number);
    auto part = static_cast<std::uint32_t>(number >> 32);
    std::uint64_t tenth = std::uint64_t{part / 10} << 32;
    part = ((part % 10) << 16) | (low >> 16);  // below 10 * 2^16, as is the next
    tenth |= (part / 10) << 16;
    part = ((part % 10) << 16) | (low & 0xFFFF);
    tenth |= part / 10;
    *--end = static_cast<char>('0' + part % 10);
    number = tenth;
  }
  return end;
}

// The digits of a number written backwards from end; returns the first. Most numbers
// fit 32 bits, whose division by 10 is a multiplication by its inverse (0xCCCCCCCD /
// 2^35): ARMv7-A has no divide instruction.
char* decimalDigits(std::uint64_t number, char* end) {
  if (number > UINT32_MAX) end = wideDigits(number, end);
  auto small = static_cast<std::uint32_t>(number);
  do {
    auto tenth = static_cast<std::uint32_t>((std::uint64_t{small} * 0xCCCCCCCDu) >> 35);
    *--end = static_cast<char>('0' + (small - tenth * 10));
    small = tenth;
  } while (small != 0);
  return end;
}

// The room that a format is written into: what does not fit before its end is cut, and
// nothing after it written.
struct Room {
  char* to;
  char* end;
  bool cut = false;

  // Writes n bytes of from, or n bytes of c; false when they were cut. The copy out of
  // line: inlined at each piece of a format, it took some hundreds of bytes more.
  [[gnu::noinline]] bool put(const char* from, std::size_t n) {
    std::size_t fits = fitting(n);
    to = copyShort(to, from, fits);
    return fits == n;
  }
  bool fill(std::size_t n, char c) {
    std::size_t fits = fitting(n);
    to = static_cast<char*>(std::memset(to, c, fits)) + fits;
    return fits == n;
  }
  std::size_t fitting(std::size_t n) {
    std::size_t fits = std::min(n, static_cast<std::size_t>(end - to));
    cut = fits < n;
    return fits;
  }
};

// A signed number's digits, with a minus sign when it is negative.
char* signedDigits(std::int64_t number, char* end) {
  auto magnitude = static_cast<std::uint64_t>(number);
  if (number >= 0) return decimalDigits(magnitude, end);
  end = decimalDigits(0 - magnitude, end);
  *--end = '-';
  return end;
}

char* hexDigits(std::uint64_t number, char* end) {
  do *--end = "0123456789abcdef"[number & 15];
  while (number >>= 4);
  return end;
}

}  // namespace

void appendFormat(Buffer& out, const Format& format, std::initializer_list<Arg> args) {
  std::size_t most = format.fixed();
  for (const Arg& arg : args) most += arg.kind_ == Arg::Kind::Text ? arg.text_.size() : 20;
  Room room{nullptr, nullptr};
  if (!(room.to = out.roomOrRest(most, room.end))) return;
  const Arg* arg = args.begin();
  // Read as Format's constructor checked it: a "%" that ends the text is text.
  std::string_view rest = format.text();
  for (std::size_t percent;
       (percent = rest.find('%')) != std::string_view::npos && percent + 1 != rest.size();) {
    if (!room.put(rest.data(), percent)) break;
    std::size_t i = percent + 1, width = 0;
    bool left = false, zero = false;
    for (; rest[i] == '-' || rest[i] == '0'; ++i) (rest[i] == '-' ? left : zero) = true;
    for (; rest[i] >= '0' && rest[i] <= '9'; ++i) width = width * 10 + (rest[i] - '0');
    char conversion = rest[i];
    rest.remove_prefix(i + 1);
    if (conversion == '%' || arg == args.end()) {
      if (!room.fill(1, '%')) break;
      continue;
    }
    char digits[24];
    std::string_view field;
    std::size_t length;  // in code points
    if (arg->kind_ == Arg::Kind::Text) {
      field = conversion == 's' || conversion == 'v' ? arg->text_ : std::string_view();
      length = width == 0 ? 0 : codePointCount(field);
    } else {
      char* first = digits + sizeof digits;
      if (conversion == 'x')
        first = hexDigits(arg->number_, first);
      else if (conversion == 'd')
        first = arg->kind_ == Arg::Kind::Signed
                    ? signedDigits(static_cast<std::int64_t>(arg->number_), first)
                    : decimalDigits(arg->number_, first);
      field = {first, static_cast<std::size_t>(digits + sizeof digits - first)};
      length = field.size();
    }
    // A text that lost bytes ends what is made of it, unpadded: only its start is known.
    bool lost = arg->failed_;
    ++arg;
    std::size_t padding = width > length && !lost ? width - length : 0;
    if (!left && !room.fill(padding, zero ? '0' : ' ')) break;
    if (!room.put(field.data(), field.size())) break;
    if ((room.cut = lost)) break;
    if (left && !room.fill(padding, ' ')) break;
  }
  if (!room.cut) room.put(rest.data(), rest.size());
  out.keep(room.to);
  if (room.cut) out.fail();
}

Buffer format(const Format& format, std::initializer_list<Arg> args) {
  Buffer out;
  appendFormat(out, format, args);
  return out;
}

Buffer formatError(const Format& format, std::initializer_list<Arg> args) {
  Buffer out = Buffer::forError();
  appendFormat(out, format, args);
  return out;
}

KORVEL_ROW_PATH char* putDecimal(char* to, std::int64_t number) {
  char room[24];
  char* first = signedDigits(number, room + sizeof room);
  return copyShort(to, first, static_cast<std::size_t>(room + sizeof room - first));
}

void appendDecimal(Buffer& out, std::int64_t number) {
  char room[24];
  char* first = signedDigits(number, room + sizeof room);
  out.append({first, static_cast<std::size_t>(room + sizeof room - first)});
}

}  // namespace korvel
