#pragma once

#include <string>
#include <vector>

namespace orvalis::http {

// A failure of the HTTP client: its own text and the texts of its causes, nearest first.
struct HttpError {
    std::string message;
    std::vector<std::string> causes;
};

// The error's text, then each cause after ": " unless the text so far already holds it.
std::string error_chain_text(const HttpError& error);

}  // namespace orvalis::http
