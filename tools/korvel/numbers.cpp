#include "numbers.hpp"

namespace korvel {

namespace {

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

}  // namespace korvel
