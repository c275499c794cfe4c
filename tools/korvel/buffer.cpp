#include "buffer.hpp"

#include <cstdint>
#include <cstring>

namespace korvel {

bool Buffer::reserve(std::size_t extra) {
  if (failed_) return false;
  if (capacity_ - size_ >= extra) return true;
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

void Buffer::append(std::string_view text) {
  if (text.empty() || !reserve(text.size())) return;
  std::memcpy(data_ + size_, text.data(), text.size());
  size_ += text.size();
}

void Buffer::append(std::size_t count, char c) {
  if (count == 0 || !reserve(count)) return;
  std::memset(data_ + size_, c, count);
  size_ += count;
}

}  // namespace korvel
