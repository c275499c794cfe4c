// Results as values: what a lower layer hands up instead of printing or throwing.
#pragma once

#include <new>
#include <utility>

#include "buffer.hpp"

namespace korvel {

// A failure's text, and the operating-system error number when it stands for one.
struct Error {
  Buffer text;
  int number = 0;

  // The error of a failed system call: its number and that number's text.
  static Error fromErrno(int number);
};

// A value or the error that prevented it, shaped like std::expected. Only the one
// that it holds is made: every row of a listing passes several successes up, which
// then cost a flag and no empty error.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : failed_(false) { new (&value_) T(std::move(value)); }
  Result(Error error) : failed_(true) { new (&error_) Error(std::move(error)); }
  Result(Result&& other) noexcept : failed_(other.failed_) {
    if (failed_)
      new (&error_) Error(std::move(other.error_));
    else
      new (&value_) T(std::move(other.value_));
  }
  Result& operator=(Result&&) = delete;
  ~Result() {
    if (failed_)
      error_.~Error();
    else
      value_.~T();
  }

  explicit operator bool() const { return !failed_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  const Error& error() const { return error_; }

 private:
  union {
    T value_;
    Error error_;
  };
  bool failed_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() : failed_(false) {}
  Result(Error error) : failed_(true) { new (&error_) Error(std::move(error)); }
  Result(const Result& other) : failed_(other.failed_) {
    if (failed_) new (&error_) Error(other.error_);
  }
  Result(Result&& other) noexcept : failed_(other.failed_) {
    if (failed_) new (&error_) Error(std::move(other.error_));
  }
  Result& operator=(const Result&) = delete;
  ~Result() {
    if (failed_) error_.~Error();
  }

  explicit operator bool() const { return !failed_; }
  const Error& error() const { return error_; }

 private:
  union {
    Error error_;
  };
  bool failed_;
};

}  // namespace korvel
