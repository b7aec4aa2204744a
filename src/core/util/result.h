// File: result.h
//
// Expected failures travel as values. `Result<T>` holds either a T or an `Error` whose
// `message` is the exact text a user sees (Chinese where we produce it ourselves). Bugs are
// not Results: they are checks (QUILLO_CHECK), kept in release builds — reading the value of
// a failure, or the error of a success, stops the process.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "core/util/check.h"

namespace quillo {

struct Error {
  std::string message;
  // The stable name of a failure a caller acts on instead of showing it (a refused held
  // version, answered again with the lines); empty for every other failure. Transports carry it
  // beside the message, which stays the user's text.
  std::string code;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value)
      : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    QUILLO_CHECK(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    QUILLO_CHECK(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    QUILLO_CHECK(ok());
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const {
    QUILLO_CHECK(!ok());
    return std::get<1>(state_).message;
  }
  const std::string& errorCode() const {
    QUILLO_CHECK(!ok());
    return std::get<1>(state_).code;
  }

 private:
  std::variant<T, Error> state_;
};

// For operations that succeed without a value.
struct Unit {};

inline Error fail(std::string message) { return Error{std::move(message), {}}; }

}  // namespace quillo
