// Results as values: what a lower layer hands up instead of printing or throwing.
#pragma once

#include <optional>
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

// A value or the error that prevented it, shaped like std::expected.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error)) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const Error& error() const { return error_; }

 private:
  std::optional<T> value_;
  Error error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  // Not defaulted: value-initialising a class whose constructor is defaulted zeroes
  // the whole of it first, a call of memset on every success.
  Result() : failed_(false) {}
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  explicit operator bool() const { return !failed_; }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool failed_;
};

}  // namespace korvel
