// The shapes of the messages korvel may write on standard error.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvel::fuzz {

struct StandardError {
  // Where the message that ended the run begins, when there is one.
  std::optional<std::size_t> ending;
};

// Reads err as messages that let the run go on, then at most one that ends it; no
// reading when any part of it has none of the shapes. The texts that messages quote
// come from words, the command line.
std::optional<StandardError> readStandardError(std::string_view err,
                                               std::span<const std::string> words);

}  // namespace korvel::fuzz
