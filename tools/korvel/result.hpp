// Results as values: what a lower layer hands up instead of printing or throwing.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace korvel {

// A failure's text, and the operating-system error number when it stands for one.
struct Error {
  std::string text;
  int number = 0;

  // The error of a failed system call: its number and that number's text.
  static Error fromErrno(int number);
};

// A value or the error that prevented it, shaped like std::expected.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  explicit operator bool() const { return state_.index() == 0; }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  explicit operator bool() const { return !failed_; }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool failed_ = false;
};

}  // namespace korvel
