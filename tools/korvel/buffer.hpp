// The bytes of a message being built: a buffer on the heap that grows and is reused,
// so that a run of messages costs no allocation once it is large enough.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace korvel {

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::string_view text) { append(text); }
  Buffer(const Buffer& other) : forError_(other.forError_) {
    append(other.view());
    failed_ = failed_ || other.failed_;
  }
  Buffer(Buffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        failed_(std::exchange(other.failed_, false)),
        forError_(other.forError_) {}
  Buffer& operator=(Buffer other) noexcept {
    swap(other);
    return *this;
  }
  ~Buffer() {
    if (data_) release();
  }

  // A buffer for an error's text: when the heap is out its bytes come from a small
  // spare store, so that a run that ends for want of memory can still say why.
  static Buffer forError() {
    Buffer text;
    text.forError_ = true;
    return text;
  }

  void append(std::string_view text) {
    char* to = room(text.size());
    if (!to || text.empty()) return;
    std::memcpy(to, text.data(), text.size());
    size_ += text.size();
  }
  void append(std::size_t count, char c) {
    char* to = room(count);
    if (!to || count == 0) return;
    std::memset(to, c, count);
    size_ += count;
  }
  void clear() { size_ = 0, failed_ = false; }

  // Room for at most extra more bytes at the end, nullptr when memory ran out. What
  // is written there up to end is kept by keep(end).
  char* room(std::size_t extra) {
    return capacity_ - size_ >= extra || reserve(extra) ? data_ + size_ : nullptr;
  }
  void keep(const char* end) { size_ = static_cast<std::size_t>(end - data_); }

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }
  // Some bytes were dropped because memory ran out.
  bool failed() const { return failed_; }

  // Grows every buffer's bytes on the heap, like realloc; tests replace it to run out.
  static void* (*reallocate)(void* data, std::size_t size);

 private:
  void swap(Buffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(failed_, other.failed_);
    std::swap(forError_, other.forError_);
  }
  // Grows to hold extra more bytes; false when memory ran out.
  bool reserve(std::size_t extra);
  // Gives the bytes back, to the heap or to the spare store.
  void release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool failed_ = false;
  bool forError_ = false;
};

}  // namespace korvel
