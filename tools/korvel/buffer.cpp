#include "buffer.hpp"

#include <cstdint>
#include <cstring>

namespace korvel {

bool Buffer::reserve(std::size_t extra) {
  if (failed_) return false;
  std::size_t capacity = capacity_ < 256 ? 256 : capacity_;
  while (capacity - size_ < extra && capacity <= SIZE_MAX / 4) capacity *= 2;
  auto* data =
      capacity - size_ >= extra ? static_cast<char*>(std::realloc(data_, capacity)) : nullptr;
  if (!data) {
    failed_ = true;
    return false;
  }
  data_ = data;
  capacity_ = capacity;
  return true;
}

}  // namespace korvel
