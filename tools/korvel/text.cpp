#include "text.hpp"

#include <algorithm>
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

// The texts of the error numbers of this build's ABI, in the order of the numbers:
// MIPS numbers most errors from 35 up otherwise than the other ABIs do.
struct ErrnoSource {
  int number;
  std::string_view text;
};
constexpr ErrnoSource kErrnoSources[] = {
#include "errno_table.inc"
};

// The same packed when compiled: the texts end to end, each ended by a NUL, and a number
// and an offset of two bytes each per text, a quarter of a pointer's on 64 bits.
struct ErrnoText {
  std::uint16_t number, offset;
};
constexpr std::size_t kErrnoTextBytes = [] {
  std::size_t bytes = 0;
  for (const ErrnoSource& e : kErrnoSources) bytes += e.text.size() + 1;
  return bytes;
}();
struct ErrnoTable {
  ErrnoText texts[std::size(kErrnoSources)];
  char bytes[kErrnoTextBytes];
};
constexpr ErrnoTable kErrnoTable = [] {
  ErrnoTable table{};
  std::size_t at = 0, i = 0;
  for (const ErrnoSource& e : kErrnoSources) {
    table.texts[i++] = {static_cast<std::uint16_t>(e.number), static_cast<std::uint16_t>(at)};
    for (char c : e.text) table.bytes[at++] = c;
    table.bytes[at++] = '\0';
  }
  return table;
}();
static_assert(kErrnoTextBytes <= UINT16_MAX);
static_assert(std::is_sorted(std::begin(kErrnoSources), std::end(kErrnoSources),
                             [](const ErrnoSource& a, const ErrnoSource& b) {
                               return a.number < b.number;
                             }) &&
              std::all_of(std::begin(kErrnoSources), std::end(kErrnoSources),
                          [](const ErrnoSource& e) { return e.number <= UINT16_MAX; }));

char32_t fold(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  auto run = std::upper_bound(std::begin(kFolds), std::end(kFolds), c,
                              [](char32_t key, const FoldRun& r) { return key < r.first; });
  if (run == std::begin(kFolds)) return c;
  --run;
  char32_t offset = c - run->first;
  if (offset % run->stride != 0 || offset / run->stride >= run->count) return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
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

char* fill(char* to, std::size_t count, char c) {
  std::memset(to, c, count);
  return to + count;
}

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

// The number that text writes in decimal, when it lies in [least, most]: digits only,
// after one "+" or "-" where a sign is allowed. One reader for every type, where
// std::from_chars would be made once for each.
std::optional<std::int64_t> readDecimal(std::string_view text, bool signAllowed, std::int64_t least,
                                        std::int64_t most) {
  bool negative = false;
  if (signAllowed && !text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The largest magnitude of the sign's side of the range.
  std::uint64_t bound =
      negative ? 0 - static_cast<std::uint64_t>(least) : static_cast<std::uint64_t>(most);
  std::uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<unsigned>(c - '0');
    if (magnitude > bound / 10 || magnitude * 10 > bound - digit) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

void appendFormat(Buffer& out, const Format& format, std::initializer_list<Arg> args) {
  std::size_t most = format.fixed();
  for (const Arg& arg : args) most += arg.kind_ == Arg::Kind::Text ? arg.text_.size() : 20;
  char* to = out.room(most);
  if (!to) return;
  const Arg* arg = args.begin();
  // Read as Format's constructor checked it: a "%" that ends the text is text.
  std::string_view rest = format.text();
  for (std::size_t percent;
       (percent = rest.find('%')) != std::string_view::npos && percent + 1 != rest.size();) {
    to = copyShort(to, rest.data(), percent);
    std::size_t i = percent + 1, width = 0;
    bool left = false, zero = false;
    for (; rest[i] == '-' || rest[i] == '0'; ++i) (rest[i] == '-' ? left : zero) = true;
    for (; rest[i] >= '0' && rest[i] <= '9'; ++i) width = width * 10 + (rest[i] - '0');
    char conversion = rest[i];
    rest.remove_prefix(i + 1);
    if (conversion == '%' || arg == args.end()) {
      *to++ = '%';
      continue;
    }
    char room[24];
    std::string_view field;
    std::size_t length;  // in code points
    if (arg->kind_ == Arg::Kind::Text) {
      field = conversion == 's' || conversion == 'v' ? arg->text_ : std::string_view();
      length = width == 0 ? 0 : codePointCount(field);
    } else {
      char* first = room + sizeof room;
      if (conversion == 'x')
        first = hexDigits(arg->number_, first);
      else if (conversion == 'd')
        first = arg->kind_ == Arg::Kind::Signed
                    ? signedDigits(static_cast<std::int64_t>(arg->number_), first)
                    : decimalDigits(arg->number_, first);
      field = {first, static_cast<std::size_t>(room + sizeof room - first)};
      length = field.size();
    }
    ++arg;
    std::size_t padding = width > length ? width - length : 0;
    if (!left) to = fill(to, padding, zero ? '0' : ' ');
    to = copyShort(to, field.data(), field.size());
    if (left) to = fill(to, padding, ' ');
  }
  out.keep(copyShort(to, rest.data(), rest.size()));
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

char* putDecimal(char* to, std::int64_t number) {
  char room[24];
  char* first = signedDigits(number, room + sizeof room);
  return copyShort(to, first, static_cast<std::size_t>(room + sizeof room - first));
}

void appendDecimal(Buffer& out, std::int64_t number) {
  char room[24];
  char* first = signedDigits(number, room + sizeof room);
  out.append({first, static_cast<std::size_t>(room + sizeof room - first)});
}

Error wrapped(const Format& format, const Error& error) {
  return {formatError(format, {error}), error.number};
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
  auto number = readDecimal(text, false, 0, UINT32_MAX);
  if (!number) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}
std::optional<std::int32_t> readSigned32(std::string_view text) {
  auto number = readDecimal(text, true, INT32_MIN, INT32_MAX);
  if (!number) return std::nullopt;
  return static_cast<std::int32_t>(*number);
}
std::optional<std::int64_t> readSigned64(std::string_view text) {
  return readDecimal(text, true, INT64_MIN, INT64_MAX);
}

Buffer errnoText(int number) {
  Buffer text = Buffer::forError();
  const auto& texts = kErrnoTable.texts;
  auto at = std::lower_bound(std::begin(texts), std::end(texts), number,
                             [](const ErrnoText& e, int key) { return e.number < key; });
  if (at != std::end(texts) && at->number == number)
    text.append(&kErrnoTable.bytes[at->offset]);
  else
    appendFormat(text, "errno %d", {number});
  return text;
}

Error Error::fromErrno(int number) { return {errnoText(number), number}; }

}  // namespace korvel
