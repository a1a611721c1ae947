#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/desktop.h"

namespace orvalis::system {

inline constexpr std::string_view link_refused_text = "Tipo de link não permitido";

// The link trimmed, in the case in which it came, when its scheme is on the allow-list.
std::optional<std::string> admitted_link(std::string_view link);

// The allow-list check that every opener of outside links goes through; an admitted
// link goes to the system's default handler.
Status open_external_link(platform::Desktop& desktop, std::string_view link);

// open_external_link, plus the "app:outlook" pseudo-link that starts the Outlook client.
Status open_link(platform::Desktop& desktop, std::string_view url);

// White space at both ends, in the Unicode sense, removed.
std::string_view trim_white_space(std::string_view text);

}  // namespace orvalis::system
