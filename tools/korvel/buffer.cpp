#include "buffer.hpp"

#include <cstdint>
#include <cstring>

namespace korvel {

namespace {

void* heapReallocate(void* data, std::size_t size) { return std::realloc(data, size); }

// The reserve of error texts, a stack: each text is made at once, never grown, and the
// top one dropped is given back. One dropped below the top stays taken until no text
// in the reserve is left, as at the end of each error.
char reserveBytes[4096];
std::size_t reserveUsed = 0;
std::size_t reserveTexts = 0;

bool inReserve(const char* data) {
  auto at = reinterpret_cast<std::uintptr_t>(data);
  auto first = reinterpret_cast<std::uintptr_t>(reserveBytes);
  return at - first < sizeof reserveBytes;
}

}  // namespace

void* (*Buffer::reallocate)(void*, std::size_t) = heapReallocate;

bool Buffer::reserve(std::size_t extra) {
  if (failed_) return false;
  std::size_t capacity = capacity_ < 256 ? 256 : capacity_;
  while (capacity - size_ < extra && capacity <= SIZE_MAX / 4) capacity *= 2;
  if (capacity - size_ >= extra) {
    auto* data = inReserve(data_) ? nullptr : static_cast<char*>(reallocate(data_, capacity));
    // The heap is out: an error's text takes its bytes from the top of the reserve.
    if (!data && forError_ && !data_ && capacity <= sizeof reserveBytes - reserveUsed) {
      data = reserveBytes + reserveUsed;
      reserveUsed += capacity;
      ++reserveTexts;
    }
    if (data) {
      data_ = data;
      capacity_ = capacity;
      return true;
    }
  }
  failed_ = true;
  return false;
}

void Buffer::release() {
  if (!inReserve(data_))
    std::free(data_);
  else if (--reserveTexts == 0)
    reserveUsed = 0;
  else if (data_ + capacity_ == reserveBytes + reserveUsed)
    reserveUsed -= capacity_;
}

}  // namespace korvel
