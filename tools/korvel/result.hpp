// Results as values: what a lower layer hands up instead of printing or throwing.
#pragma once

#include <concepts>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace korvel {

// The requests that can fail, each named in its message by the command layer.
enum class Request : std::uint8_t {
  Open,
  ListCount,  // ELEM_LIST with no space
  ListIds,    // ELEM_LIST with space, or the room for its answer
  ElemInfo,
  ElemRead,
  ElemWrite,
  ItemInfo,  // ELEM_INFO of an enumerated element's item
  WriteStdout,
};

// A lower layer's failure: which request failed, about which element and item, and
// the error number. Numbers only, no text: the command layer formats it, once, into
// the line it prints, and a failure costs no memory while it is handed up.
struct Failure {
  Request request;
  int number;
  std::uint32_t numid = 0;  // the element's, or for Open the card's number
  std::uint32_t item = 0;
};

// A value or the error that prevented it, shaped like std::expected. Only the one
// that it holds is made: every row of a listing passes several successes up, which
// then cost a flag and no empty error.
template <class T, class E = Failure>
class [[nodiscard]] Result {
 public:
  Result(T value) : failed_(false) { new (&value_) T(std::move(value)); }
  Result(E error) : failed_(true) { new (&error_) E(std::move(error)); }
  Result(Result&& other) noexcept : failed_(other.failed_) {
    if (failed_)
      new (&error_) E(std::move(other.error_));
    else
      new (&value_) T(std::move(other.value_));
  }
  Result& operator=(Result&&) = delete;
  ~Result() {
    if (failed_)
      error_.~E();
    else
      value_.~T();
  }

  explicit operator bool() const { return !failed_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  const E& error() const { return error_; }

 private:
  union {
    T value_;
    E error_;
  };
  bool failed_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() : failed_(false) {}
  Result(E error) : failed_(true) { new (&error_) E(std::move(error)); }
  // The error of another kind, made into this one by E's own conversion: a lower
  // layer's failure handed up where the command layer's Ending is the error.
  template <class F>
  requires(!std::same_as<F, E> && std::convertible_to<const F&, E>) Result(const F& error)
      : Result(E(error)) {}
  Result(Result&& other) noexcept : failed_(other.failed_) {
    if (failed_) new (&error_) E(std::move(other.error_));
  }
  Result& operator=(Result&&) = delete;
  ~Result() {
    if constexpr (!std::is_trivially_destructible_v<E>)
      if (failed_) error_.~E();
  }

  explicit operator bool() const { return !failed_; }
  const E& error() const { return error_; }

 private:
  union {
    E error_;
  };
  bool failed_;
};

}  // namespace korvel
