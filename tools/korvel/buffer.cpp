#include "buffer.hpp"

#include <cstdint>
#include <cstring>

namespace korvel {

namespace {

void* heapReallocate(void* data, std::size_t size) { return std::realloc(data, size); }

// The spare store of error texts, a stack: each text is made at once, never grown,
// and the top one dropped is given back. One dropped below the top stays taken until
// none is left in the store, as at the end of each error.
char spareBytes[4096];
std::size_t spareUsed = 0;
std::size_t spareTexts = 0;

bool inSpare(const char* data) {
  auto at = reinterpret_cast<std::uintptr_t>(data);
  auto first = reinterpret_cast<std::uintptr_t>(spareBytes);
  return at - first < sizeof spareBytes;
}

}  // namespace

void* (*Buffer::reallocate)(void*, std::size_t) = heapReallocate;

bool Buffer::reserve(std::size_t extra) {
  if (failed_) return false;
  std::size_t capacity = capacity_ < 256 ? 256 : capacity_;
  while (capacity - size_ < extra && capacity <= SIZE_MAX / 4) capacity *= 2;
  if (capacity - size_ >= extra) {
    auto* data = inSpare(data_) ? nullptr : static_cast<char*>(reallocate(data_, capacity));
    // The heap is out: an error's text takes its bytes from the top of the spare store.
    if (!data && forError_ && !data_ && capacity <= sizeof spareBytes - spareUsed) {
      data = spareBytes + spareUsed;
      spareUsed += capacity;
      ++spareTexts;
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
  if (!inSpare(data_))
    std::free(data_);
  else if (--spareTexts == 0)
    spareUsed = 0;
  else if (data_ + capacity_ == spareBytes + spareUsed)
    spareUsed -= capacity_;
}

}  // namespace korvel
