// The bytes of a message being built: a buffer of its own bytes, which every message of a
// common run fits, and pages mapped for it alone when a message outgrows them. No heap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace korvel {

// Whether the machine loads and stores a word at any address, in one instruction.
#if defined(__ARM_FEATURE_UNALIGNED) || defined(__aarch64__) || defined(__x86_64__)
#define KORVEL_UNALIGNED_WORDS 1
#endif

// A word of bytes that lies on its 4-byte boundary, of any type's bytes.
using AlignedWord [[gnu::may_alias]] = std::uint32_t;

// Copies n bytes, a few of them as a rule, inline: a call of memcpy costs more than the
// copy of a short text. Words where the machine stores them at any address, bytes
// elsewhere; the empty asm keeps the compiler from turning the loop into that call.
// Returns the end.
[[gnu::always_inline]] inline char* copyShort(char* to, const char* from, std::size_t n) {
#ifdef KORVEL_UNALIGNED_WORDS
  for (; n >= 4; n -= 4, to += 4, from += 4) {
    std::memcpy(to, from, 4);
    asm volatile("" ::: "memory");
  }
#endif
  for (; n > 0; --n) {
    *to++ = *from++;
    asm volatile("" ::: "memory");
  }
  return to;
}

// The same for n bytes of c; where words must lie on their boundary, the bytes up to
// one go first.
[[gnu::always_inline]] inline char* fillShort(char* to, std::size_t n, char c) {
  const std::uint32_t word = 0x01010101u * static_cast<unsigned char>(c);
#ifndef KORVEL_UNALIGNED_WORDS
  for (; n > 0 && reinterpret_cast<std::uintptr_t>(to) % 4 != 0; --n) *to++ = c;
#endif
  for (; n >= 4; n -= 4, to += 4) {
#ifdef KORVEL_UNALIGNED_WORDS
    std::memcpy(to, &word, 4);
#else
    *reinterpret_cast<AlignedWord*>(to) = word;
#endif
    asm volatile("" ::: "memory");
  }
  for (; n > 0; --n) {
    *to++ = c;
    asm volatile("" ::: "memory");
  }
  return to;
}

// Stores the four bytes of word, as they lay in memory, at to, which may lie anywhere.
[[gnu::always_inline]] inline void storeWord(char* to, std::uint32_t word) {
#ifdef KORVEL_UNALIGNED_WORDS
  std::memcpy(to, &word, 4);
#else
  constexpr bool little = std::endian::native == std::endian::little;
  to[0] = static_cast<char>(word >> (little ? 0 : 24));
  to[1] = static_cast<char>(word >> (little ? 8 : 16));
  to[2] = static_cast<char>(word >> (little ? 16 : 8));
  to[3] = static_cast<char>(word >> (little ? 24 : 0));
#endif
}

// Zeroed pages for size bytes of their own, or nullptr when the address space is out:
// the memory of what outgrows a fixed size, the identities of a listing or a long
// message. unmapPages gives them back.
void* mapPages(std::size_t size);
void unmapPages(void* data, std::size_t size);

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::string_view text) { append(text); }
  Buffer(const Buffer& other) : forError_(other.forError_) {
    append(other.view());
    failed_ = failed_ || other.failed_;
  }
  Buffer(Buffer&& other) noexcept { take(other); }
  Buffer& operator=(Buffer other) noexcept {
    if (data_ != bytes_) release();
    take(other);
    return *this;
  }
  ~Buffer() {
    if (data_ != bytes_) release();
  }

  // A buffer for an error's text: when no pages can be mapped for a text longer than
  // its own bytes, they come from a small spare store, so that a run that ends for want
  // of memory can still say why; a text that the store cannot hold either keeps its
  // start (see roomOrRest).
  static Buffer forError() {
    Buffer text;
    text.forError_ = true;
    return text;
  }

  void append(std::string_view text) {
    char* to = room(text.size());
    if (!to || text.empty()) return;
    if (text.size() <= kShort)
      copyShort(to, text.data(), text.size());
    else
      std::memcpy(to, text.data(), text.size());
    size_ += text.size();
  }
  void append(std::size_t count, char c) {
    char* to = room(count);
    if (!to || count == 0) return;
    if (count <= kShort)
      fillShort(to, count, c);
    else
      std::memset(to, c, count);
    size_ += count;
  }
  void clear() { size_ = 0, failed_ = false; }
  // Marks it failed, as a text built of one whose bytes were dropped.
  void fail() { failed_ = true; }

  // Room for at most extra more bytes at the end, nullptr when memory ran out. What
  // is written there up to end is kept by keep(end).
  char* room(std::size_t extra) {
    return capacity_ - size_ >= extra || reserve(extra) ? data_ + size_ : nullptr;
  }
  // The same, with its end. An error's text that memory cannot give them, and that lost
  // no bytes before, gets the most room that it can have instead: the rest of its own
  // bytes, or of the spare store where that is more. What is kept there is the text's
  // start, which fail() then marks cut.
  char* roomOrRest(std::size_t extra, char*& end) {
    bool whole = !failed_;
    char* to = room(extra);
    if (to)
      end = to + extra;
    else if (whole && forError_)
      to = rest(end);
    return to;
  }
  // The same when the room is there already, without growing; nullptr otherwise.
  char* spare(std::size_t extra) { return capacity_ - size_ >= extra ? data_ + size_ : nullptr; }
  void keep(const char* end) { size_ = static_cast<std::size_t>(end - data_); }

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }
  // Some bytes were dropped because memory ran out.
  bool failed() const { return failed_; }

  // The most bytes that append copies inline.
  static constexpr std::size_t kShort = 16;
  // The buffer's own bytes: the listing's row of a control with a few values, and every
  // message that quotes no long word of the command line, fit them.
  static constexpr std::size_t kOwnBytes = 256;

  // Maps the pages of a buffer that outgrew its own bytes, as mapPages does; tests
  // replace it to run out.
  static void* (*mapBytes)(std::size_t size);

 private:
  // Takes other's bytes, copied when they are its own, and leaves it empty.
  void take(Buffer& other) noexcept {
    size_ = std::exchange(other.size_, 0);
    failed_ = std::exchange(other.failed_, false);
    forError_ = other.forError_;
    if (other.data_ == other.bytes_) {
      data_ = bytes_;
      capacity_ = kOwnBytes;
      std::memcpy(bytes_, other.bytes_, size_);
    } else {
      data_ = std::exchange(other.data_, other.bytes_);
      capacity_ = std::exchange(other.capacity_, kOwnBytes);
    }
  }
  // Grows to hold extra more bytes; false when memory ran out.
  bool reserve(std::size_t extra);
  // The most room that an error's text can have where reserve refused it, to end; what
  // it holds is whole so far.
  char* rest(char*& end);
  // Gives back the bytes that are not its own: the pages, or the spare store's.
  void release();

  char* data_ = bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kOwnBytes;
  bool failed_ = false;
  bool forError_ = false;
  char bytes_[kOwnBytes];  // not zeroed: only what was written is read
};

}  // namespace korvel
