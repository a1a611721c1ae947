/*
 * Carries either a value or one failure text through operations. Failure is the single error
 * shape, and both Result and Status can be built from it. Callers test ok() before reading the
 * value or the error.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orvalis {

// A failure travels as one text, all the way to the page.
struct Failure {
    std::string text;
};

inline Failure fail(std::string text) { return Failure{std::move(text)}; }

template <class T>
class Result {
public:
    // Construction by index picks the alternative explicitly, so a T that could itself convert
    // from Failure still lands in the value slot.
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_value(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    // On a failed result std::get throws std::bad_variant_access, so check ok() first.
    T& value() { return std::get<0>(m_value); }
    const T& value() const { return std::get<0>(m_value); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(m_value).text; }
    Failure failure() const { return std::get<1>(m_value); }

private:
    std::variant<T, Failure> m_value;
};

// For operations that answer nothing but may fail.
class Status {
public:
    Status() = default;
    Status(Failure failure) : m_error(std::move(failure.text)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return *m_error; }

private:
    std::optional<std::string> m_error;
};

}  // namespace orvalis
