#pragma once

#include <optional>
#include <utility>

namespace quarrow {

/** What an operation gave: its value, or the error that says why it failed. True when there is no error. A success
    usually carries a value; where the operation may have nothing to give (a script whose result is not text), a success
    without one is possible too. */
template <class T, class E> struct Result {
    std::optional<T> value;
    std::optional<E> error;

    explicit operator bool() const { return !error.has_value(); }

    static Result of(T value) { return {std::move(value), std::nullopt}; }
    static Result failed(E error) { return {std::nullopt, std::move(error)}; }
};

/// The outcome of an operation that gives nothing back but may fail.
template <class E> struct Result<void, E> {
    std::optional<E> error;

    explicit operator bool() const { return !error.has_value(); }

    static Result success() { return {}; }
    static Result failed(E error) { return {std::move(error)}; }
};

} // namespace quarrow
