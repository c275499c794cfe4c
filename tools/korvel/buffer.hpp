// The bytes of a message being built: a buffer on the heap that grows and is reused,
// so that a run of messages costs no allocation once it is large enough.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace korvel {

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::string_view text) { append(text); }
  Buffer(const Buffer& other) : Buffer(other.view()) { failed_ = failed_ || other.failed_; }
  Buffer(Buffer&& other) noexcept { swap(other); }
  Buffer& operator=(Buffer other) noexcept {
    swap(other);
    return *this;
  }
  ~Buffer() { std::free(data_); }

  void append(std::string_view text);
  void append(std::size_t count, char c);
  void clear() { size_ = 0, failed_ = false; }

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }
  // Some bytes were dropped because memory ran out.
  bool failed() const { return failed_; }

 private:
  void swap(Buffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(failed_, other.failed_);
  }
  // Room for extra more bytes; false when memory ran out.
  bool reserve(std::size_t extra);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool failed_ = false;
};

}  // namespace korvel
