#pragma once

#include <utility>
#include <variant>

#include "platform/json/decoding_error.hpp"

namespace json {

// A decoded value or the first error met on the way; errors are values, never exceptions.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(const T& value) : storage_(std::in_place_index<0>, value) {}
    Result(T&& value) : storage_(std::in_place_index<0>, std::move(value)) {}
    Result(DecodingError error) : storage_(std::in_place_index<1>, std::move(error)) {}
    // A value-initialised T to decode into in place, so that the value is never moved.
    explicit Result(std::in_place_t) : storage_(std::in_place_index<0>) {}

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(storage_); }
    const T& value() const& { return std::get<0>(storage_); }
    T&& value() && { return std::get<0>(std::move(storage_)); }

    const DecodingError& error() const { return std::get<1>(storage_); }
    // The value gives way to the error.
    void fail(DecodingError error) { storage_.template emplace<1>(std::move(error)); }

  private:
    std::variant<T, DecodingError> storage_;
};

}  // namespace json

// Binds the value of a Result to `name`, or returns its error from the enclosing function.
#define JSON_TRY_CONCAT_INNER(a, b) a##b
#define JSON_TRY_CONCAT(a, b) JSON_TRY_CONCAT_INNER(a, b)
#define JSON_TRY(name, expression)                                                                       \
    auto JSON_TRY_CONCAT(json_try_, __LINE__) = (expression);                                            \
    if (!JSON_TRY_CONCAT(json_try_, __LINE__).ok()) return JSON_TRY_CONCAT(json_try_, __LINE__).error(); \
    auto name = std::move(JSON_TRY_CONCAT(json_try_, __LINE__)).value()
