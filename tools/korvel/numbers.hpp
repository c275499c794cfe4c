// The numbers of the command line, read from their decimal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel {

// Strict decimal readers: the whole text, no spaces, in range. The unsigned reader
// takes digits only; the signed ones an optional "+" or "-" before the digits.
std::optional<std::uint32_t> readUnsigned32(std::string_view text);
std::optional<std::int32_t> readSigned32(std::string_view text);
std::optional<std::int64_t> readSigned64(std::string_view text);

}  // namespace korvel
