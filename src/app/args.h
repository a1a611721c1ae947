#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace orvalis {

// The reader's own words for a value of the wrong kind, e.g. `string "yes"`.
std::string describe_json_value(const Json& value);
Failure invalid_type(const Json& value, std::string_view expected);

// Readers of one JSON value into a host value. Each answers the reader's message on
// failure; records specialise this next to their own type.
template <class T>
struct JsonReader;

template <>
struct JsonReader<bool> {
    static Result<bool> read(const Json& value);
};

template <>
struct JsonReader<std::string> {
    static Result<std::string> read(const Json& value);
};

template <>
struct JsonReader<double> {
    static Result<double> read(const Json& value);
};

// Any JSON value at all.
template <>
struct JsonReader<Json> {
    static Result<Json> read(const Json& value) { return value; }
};

// A record read either from an object by key or from an array in declaration order.
// Unknown keys are ignored; `missing` and null optional fields read as absent.
class RecordReader {
public:
    RecordReader(const Json& value, std::string_view type_name, std::vector<std::string_view> fields);

    template <class T>
    T required(std::string_view field) {
        const Json* value = find(field, true);
        if (!value) return T{};
        return take(JsonReader<T>::read(*value));
    }

    template <class T>
    std::optional<T> optional(std::string_view field) {
        const Json* value = find(field, false);
        if (!value || value->is_null()) return std::nullopt;
        return take(JsonReader<T>::read(*value));
    }

    bool failed() const { return m_error.has_value(); }
    Failure failure() const { return Failure{*m_error}; }

private:
    const Json* find(std::string_view field, bool required);
    template <class T>
    T take(Result<T> result) {
        if (result) return std::move(*result);
        if (!m_error) m_error = result.error();
        return T{};
    }

    const Json& m_value;
    std::string m_type_name;
    std::vector<std::string_view> m_fields;
    std::optional<std::string> m_error;
};

// Decodes a command's arguments in the order they are read; the first failure is kept
// and later reads are skipped, so a handler checks `failed()` once before its body.
class ArgReader {
public:
    ArgReader(std::string_view command, const Json& args) : m_command(command), m_args(args) {}

    template <class T>
    T required(std::string_view key) {
        if (m_error) return T{};
        const Json* value = lookup(key);
        if (!value) {
            m_error = "command " + m_command + " missing required key " + std::string(key);
            return T{};
        }
        return take<T>(key, *value);
    }

    template <class T>
    std::optional<T> optional(std::string_view key) {
        if (m_error) return std::nullopt;
        const Json* value = lookup(key);
        if (!value || value->is_null()) return std::nullopt;
        return take<T>(key, *value);
    }

    bool failed() const { return m_error.has_value(); }
    Failure failure() const { return Failure{*m_error}; }
    const std::string& command() const { return m_command; }

private:
    const Json* lookup(std::string_view key) const;

    template <class T>
    T take(std::string_view key, const Json& value) {
        auto result = JsonReader<T>::read(value);
        if (result) return std::move(*result);
        m_error = "invalid args `" + std::string(key) + "` for command `" + m_command + "`: " + result.error();
        return T{};
    }

    std::string m_command;
    const Json& m_args;
    std::optional<std::string> m_error;
};

}  // namespace orvalis
