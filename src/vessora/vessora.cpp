/*
 * Sends share requests to the vessora service and keeps its API key. vessora_share checks the body
 * and posts it as sorted JSON to origin plus share_path. It adds a bearer header when
 * read_vessora_key finds a stored key, and the answer comes back through the done callback. A
 * given key is trimmed, checked, sealed with oauth::protect_secret and written atomically into the
 * data folder; an absent or blank key deletes the file instead, and reading reverses these steps.
 * register_vessora_commands exposes share, set-key and has-key commands that share one Services
 * object and one origin.
 */
#include "vessora/vessora.h"

#include <cerrno>
#include <system_error>

#include "core/guarded.h"
#include "http/http_text.h"
#include "oauth/service_config.h"
#include "oauth/vault.h"
#include "platform/read_file.h"
#include "storage/store_files.h"
#include "core/utf8.h"

namespace orvalis::vessora {

namespace {

// Covers the C0 controls, DEL and the C1 controls; tab (0x09) counts too.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Short enough and free of control characters (a header value must not break lines).
bool is_acceptable_key(std::string_view key) {
    // The byte length is checked before any decoding, so max_key_bytes bounds the work.
    if (key.size() > max_key_bytes) return false;
    for (std::size_t offset = 0; offset < key.size();) {
        const Utf8Step step = decode_utf8(key, offset);
        // Invalid UTF-8 also rejects the key; offset advances by each sequence's length.
        if (!step.valid || is_control(step.code_point)) return false;
        offset += step.length;
    }
    return true;
}

// A missing file is already deleted. Anything else is reported: a key the user asked
// to remove would otherwise go on being sent with every share.
Status delete_key_file(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    // For a missing file, remove returns false without setting an error. The errc comparison also
    // accepts that code if a platform reports it.
    if (error && error != std::errc::no_such_file_or_directory) return fail(error.message());
    return {};
}

}  // namespace

bool is_share_request(const Json& body) {
    if (!body.is_object()) return false;
    const auto type = body.find("share_type");
    if (type == body.end() || !type->is_string()) return false;
    const auto& type_text = type->get_ref<const std::string&>();
    // Only these three share types pass; any other string, or a type that is not a string, fails
    // the whole request.
    if (type_text != "secret" && type_text != "text" && type_text != "url") return false;
    const auto content = body.find("content");
    // Not trimmed: a single space is content.
    return content != body.end() && content->is_string() && !content->get_ref<const std::string&>().empty();
}

void vessora_share(http::HttpClient& client, const oauth::Services& services, std::string_view origin,
                   const Json& body, http::FetchDone done) {
    if (!is_share_request(body)) return done(fail(std::string(invalid_share_text)));
    auto url = http::Url::parse(std::string(origin) + std::string(share_path));
    // A URL that does not parse fails through done before any request is built.
    if (!url) return done(url.failure());
    // The decoded value written again: object keys in ascending byte order.
    http::Request request{"POST",
                          std::move(*url),
                          {{"Accept", "application/json"}, {"Content-Type", "application/json"}},
                          sorted_json_text(body),
                          std::nullopt};
    // Without a readable key, the request goes out with no Authorization header rather than
    // failing.
    if (auto key = read_vessora_key(services)) request.headers.push_back({"Authorization", "Bearer " + *key});
    client.send(std::move(request), [done = std::move(done)](Result<http::Answer> answer) {
        if (!answer) return done(answer.failure());
        done(guarded([&] { return http::read_response(*answer); }));
    });
}

Status vessora_set_key(const oauth::Services& services, const std::optional<std::string>& key) {
    auto folder = services.data_dir();
    if (!folder) return folder.failure();
    const std::filesystem::path path = *folder / key_file_name;
    if (!key) return delete_key_file(path);
    // An absent key and one made only of Unicode white space both delete the file, so sending "  "
    // clears the key.
    const std::string_view trimmed = http::trim_unicode_space(*key);
    if (trimmed.empty()) return delete_key_file(path);
    // The stored key stays as it was.
    if (!is_acceptable_key(trimmed)) return fail(std::string(invalid_key_text));
    // Only the trimmed key is sealed and written, so surrounding spaces never reach the
    // Authorization header.
    auto sealed = oauth::protect_secret(services, trimmed);
    if (!sealed) return sealed.failure();
    return storage::write_atomic(path, *sealed);
}

std::optional<std::string> read_vessora_key(const oauth::Services& services) {
    auto folder = services.data_dir();
    if (!folder) return std::nullopt;
    auto content = platform::read_whole_file(*folder / key_file_name);
    // A failed read or an empty read result counts as no key, as do a failed unseal and plaintext
    // that is not UTF-8.
    if (!content || !*content) return std::nullopt;
    auto plain = oauth::unprotect_secret(services, **content);
    if (!plain || !is_valid_utf8(*plain)) return std::nullopt;
    const std::string_view trimmed = http::trim_unicode_space(*plain);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// The file is read and unsealed on every call; the answer is not cached.
bool vessora_has_key(const oauth::Services& services) { return read_vessora_key(services).has_value(); }

void register_vessora_commands(Dispatcher& dispatcher, std::shared_ptr<const oauth::Services> services,
                               std::string origin) {
    // A null services pointer and an empty origin fall back to the defaults, so callers may pass
    // either.
    if (!services) services = std::make_shared<const oauth::Services>(oauth::default_services());
    if (origin.empty()) origin = std::string(config::vessora_origin);

    // Deferred: the request waiting for its answer holds no worker; the key file is read
    // on the worker that starts it.
    dispatcher.add({"vessora_share", CommandKind::deferred, nullptr,
                    [services, origin](Host& host, ArgReader& args, Completion done) {
                        const auto body = args.required<Json>("body");
                        if (args.failed()) return done(args.failure());
                        vessora_share(*host.state.http_client, *services, origin, body,
                                      [done](Result<http::FetchResponse> response) {
                                          if (!response) return done(response.failure());
                                          // The share's response is turned into JSON by
                                          // http::to_json inside guarded before the command's
                                          // completion receives it.
                                          done(guarded([&]() -> Result<Json> { return http::to_json(*response); }));
                                      });
                    }});
    dispatcher.add({"vessora_set_key", CommandKind::sync, [services](Host&, ArgReader& args) -> Result<Json> {
                        const auto key = args.optional<std::string>("key");
                        if (args.failed()) return args.failure();
                        if (Status stored = vessora_set_key(*services, key); !stored) return fail(stored.error());
                        return Json(nullptr);
                    }});
    dispatcher.add({"vessora_has_key", CommandKind::sync, [services](Host&, ArgReader& args) -> Result<Json> {
                        if (args.failed()) return args.failure();
                        return Json(vessora_has_key(*services));
                    }});
}

}  // namespace orvalis::vessora
