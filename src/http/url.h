#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvalis::http {

// The scheme at the start of `text` by the WHATWG grammar (an ASCII letter, then letters,
// digits, "+", "-" or ".", then ":"), lower-cased; none when the text has no scheme.
std::optional<std::string> url_scheme(std::string_view text);

// An absolute http or https address, parsed once. The request is sent from this very
// handle, so what a caller checked (scheme, host) is what goes on the wire.
//
// The parser is libcurl's. Where it parts from the WHATWG URL standard on inputs that
// matter here, it refuses what WHATWG would repair, never the other way round:
// - the host is lower-cased here (libcurl keeps its case), ASCII only; a host outside
//   ASCII is kept as written and turned into its IDNA form only when connecting, so it
//   never equals an ASCII name it might map to;
// - "https:host", "https:\\host" and a tab or line break inside the address fail
//   (WHATWG adds slashes, reads "\" as "/" and drops the tab or line break);
// - a space in the path, query or fragment becomes "%20"; other bytes outside ASCII are
//   percent-encoded with lower-case hex digits.
class Url {
public:
    // Fails with the parser's text when `text` is no absolute http or https address.
    static Result<Url> parse(std::string_view text);

    Url(const Url& other);
    Url& operator=(const Url& other);
    Url(Url&&) noexcept;
    Url& operator=(Url&&) noexcept;
    ~Url();

    const std::string& scheme() const { return m_scheme; }
    const std::string& host() const { return m_host; }
    std::string text() const;

    // libcurl's handle (a CURLU*), for the client only.
    void* handle() const { return m_handle.get(); }

private:
    struct HandleFree {
        void operator()(void* handle) const;
    };
    Url() = default;

    std::unique_ptr<void, HandleFree> m_handle;
    std::string m_scheme;
    std::string m_host;
};

}  // namespace orvalis::http
