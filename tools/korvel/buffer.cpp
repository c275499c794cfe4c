#include "buffer.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace korvel {

namespace {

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

// Takes size bytes from the top of the spare store, where they must fit.
char* takeSpare(std::size_t size) {
  char* data = spareBytes + spareUsed;
  spareUsed += size;
  ++spareTexts;
  return data;
}

}  // namespace

void* mapPages(std::size_t size) {
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return data == MAP_FAILED ? nullptr : data;
}

void unmapPages(void* data, std::size_t size) { munmap(data, size); }

void* (*Buffer::mapBytes)(std::size_t) = mapPages;

bool Buffer::reserve(std::size_t extra) {
  if (failed_) return false;
  // A page at least, as a mapping takes whole pages.
  std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
  while (capacity - size_ < extra && capacity <= SIZE_MAX / 4) capacity *= 2;
  if (capacity - size_ >= extra) {
    auto* data = inSpare(data_) ? nullptr : static_cast<char*>(mapBytes(capacity));
    // No pages: an error's text takes the bytes that it needs from the top of the
    // spare store.
    std::size_t need = size_ + extra;
    if (!data && forError_ && data_ == bytes_ && need <= sizeof spareBytes - spareUsed) {
      data = takeSpare(need);
      capacity = need;
    }
    if (data) {
      std::memcpy(data, data_, size_);
      if (data_ != bytes_) release();
      data_ = data;
      capacity_ = capacity;
      return true;
    }
  }
  failed_ = true;
  return false;
}

char* Buffer::rest(char*& end) {
  std::size_t left = sizeof spareBytes - spareUsed;
  if (data_ == bytes_ && left > kOwnBytes) {
    data_ = static_cast<char*>(std::memcpy(takeSpare(left), bytes_, size_));
    capacity_ = left;
  }
  failed_ = false;
  end = data_ + capacity_;
  return data_ + size_;
}

void Buffer::release() {
  if (!inSpare(data_))
    unmapPages(data_, capacity_);
  else if (--spareTexts == 0)
    spareUsed = 0;
  else if (data_ + capacity_ == spareBytes + spareUsed)
    spareUsed -= capacity_;
}

}  // namespace korvel
