#include "http/error_text.h"

namespace orvalis::http {

std::string error_chain_text(const HttpError& error) {
    std::string text = error.message;
    for (const std::string& cause : error.causes) {
        // An empty cause is contained in anything.
        if (text.find(cause) != std::string::npos) continue;
        text += ": ";
        text += cause;
    }
    return text;
}

}  // namespace orvalis::http
