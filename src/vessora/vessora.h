#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "http/fetch.h"
#include "http/http_client.h"
#include "app/dispatcher.h"
#include "oauth/services.h"

namespace orvalis::vessora {

inline constexpr std::string_view key_file_name = "vessora.key";
inline constexpr std::string_view share_path = "/api/v1/share/";
inline constexpr std::size_t max_key_bytes = 512;

inline constexpr std::string_view invalid_share_text = "Pedido de partilha inválido";
inline constexpr std::string_view invalid_key_text = "Chave de API inválida";

// The share request needs only an object with a known `share_type` and a non-empty
// `content` text; everything else goes to the service unexamined.
bool is_share_request(const Json& body);

// Posts `body` to the service at `origin`, with the stored API key as a bearer token
// when there is one. Any status is an answer. A refused body fails at once; the answer
// comes later through the client's executor.
void vessora_share(http::HttpClient& client, const oauth::Services& services, std::string_view origin,
                   const Json& body, http::FetchDone done);

// Stores the trimmed key sealed by the data protection; null or blank deletes it.
Status vessora_set_key(const oauth::Services& services, const std::optional<std::string>& key);

bool vessora_has_key(const oauth::Services& services);

// The stored key, trimmed; none for a missing, unreadable, foreign or damaged file.
std::optional<std::string> read_vessora_key(const oauth::Services& services);

// vessora_share, vessora_set_key and vessora_has_key.
void register_vessora_commands(Dispatcher& dispatcher, std::shared_ptr<const oauth::Services> services = nullptr,
                               std::string origin = {});

}  // namespace orvalis::vessora
