/*
 * Keeps the signed-in accounts in one sealed file under the data folder and turns them into and
 * out of JSON. load_vault reads the file, treats a missing file as an empty vault, unseals it
 * through services.protection and parses it strictly. save_vault goes the other way: it
 * serialises, seals and replaces the whole file. account_list only reads, while account_remove
 * runs its load, erase and save under vault_lock on the given executor. Nothing is cached, so
 * every call starts from the file.
 */
#include "oauth/vault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/guarded.h"
#include "oauth/strict_json.h"
#include "storage/store_files.h"

namespace orvalis::oauth {

namespace {

constexpr std::string_view vault_file_name = "accounts.vault";

// NodeRecord is given the ten allowed keys. Failures are tested only once, after every field has
// been read and finish has run, so one bad field returns the record's failure instead of a partly
// filled account.
Result<Account> read_account(const JsonNode& node) {
    NodeRecord record(node, "Account",
                      {"id", "provider", "email", "name", "client_id", "client_secret", "tenant", "refresh_token",
                       "access_token", "expires_at"});
    Account account;
    account.id = record.required_text("id");
    account.provider = record.required_text("provider");
    account.email = record.required_text("email");
    account.name = record.required_text("name");
    account.client_id = record.required_text("client_id");
    account.client_secret = record.optional_text("client_secret");
    account.tenant = record.optional_text("tenant");
    account.refresh_token = record.required_text("refresh_token");
    account.access_token = record.required_text("access_token");
    account.expires_at = record.required_i64("expires_at");
    record.finish();
    if (record.failed()) return record.failure();
    return account;
}

// Every failure to reach an existing file is an error, never an empty vault.
Result<std::optional<std::string>> read_file(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of any child started while the file is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT becomes an empty optional, which load_vault turns into an empty vault.
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(std::system_category().message(errno));
    }
    std::string content;
    char buffer[8192];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried instead of failing the load.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // errno is saved before close, because close may overwrite it.
            const int code = errno;
            ::close(fd);
            return fail(std::system_category().message(code));
        }
        // A read of zero bytes marks end of file. An empty file therefore yields an empty string
        // rather than an absent one, and it still goes on to be unsealed.
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(content));
}

}  // namespace

Json to_json(const AccountSummary& summary) {
    Json object = Json::object();
    object["id"] = summary.id;
    object["provider"] = summary.provider;
    object["email"] = summary.email;
    object["name"] = summary.name;
    return object;
}

std::string write_vault_text(const Vault& vault) {
    Json accounts = Json::object();
    for (const auto& [id, account] : vault) {
        Json entry = Json::object();
        entry["id"] = account.id;
        entry["provider"] = account.provider;
        entry["email"] = account.email;
        entry["name"] = account.name;
        entry["client_id"] = account.client_id;
        // Absent optionals are written as null instead of being left out, so every entry carries
        // all ten keys.
        entry["client_secret"] = account.client_secret ? Json(*account.client_secret) : Json(nullptr);
        entry["tenant"] = account.tenant ? Json(*account.tenant) : Json(nullptr);
        entry["refresh_token"] = account.refresh_token;
        entry["access_token"] = account.access_token;
        entry["expires_at"] = account.expires_at;
        accounts[id] = std::move(entry);
    }
    Json document = Json::object();
    document["accounts"] = std::move(accounts);
    // An indent of -1 gives compact text with no newlines. Invalid UTF-8 in any string is replaced
    // instead of making dump throw.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Result<Vault> read_vault_text(std::string_view text) {
    auto document = parse_json_text(text);
    if (!document) return document.failure();
    NodeRecord record(*document, "Vault", {"accounts"});
    const JsonNode* accounts = record.field("accounts", true);
    record.finish();
    if (record.failed()) return record.failure();
    // Even when finish reports no failure, accounts must also be an object. An array there, for
    // example, fails with its description and its position.
    if (accounts->kind != JsonNode::Kind::object) {
        return fail("invalid type: " + describe_node(*accounts) + ", expected a map" + at_position(*accounts));
    }
    Vault vault;
    for (const JsonNode::Member& member : accounts->members) {
        // Each account is keyed by its member name, and the id inside the record is not compared
        // with that name. The first account that fails to read fails the whole vault.
        auto account = read_account(member.value);
        if (!account) return account.failure();
        // An id given twice keeps the later record.
        vault.insert_or_assign(member.key, std::move(*account));
    }
    return vault;
}

Result<std::string> protect_secret(const Services& services, std::string_view plain) {
    auto sealed = services.protection.protect(plain, services.entropy);
    // Any failure of the protection is replaced by the fixed protect_failure_text, so its own
    // error never reaches the caller.
    if (!sealed) return fail(std::string(protect_failure_text));
    return sealed;
}

Result<std::string> unprotect_secret(const Services& services, std::string_view sealed) {
    auto plain = services.protection.unprotect(sealed, services.entropy);
    // In the same way, any unseal failure becomes unprotect_failure_text.
    if (!plain) return fail(std::string(unprotect_failure_text));
    return plain;
}

Result<std::filesystem::path> vault_path(const Services& services) {
    auto folder = services.data_dir();
    if (!folder) return folder.failure();
    return *folder / vault_file_name;
}

Result<Vault> load_vault(const Services& services) {
    auto path = vault_path(services);
    if (!path) return path.failure();
    auto content = read_file(*path);
    if (!content) return content.failure();
    // When there is no file there are no accounts yet, and the protection is never called. A file
    // that exists but cannot be unsealed or parsed is an error.
    if (!*content) return Vault{};
    auto text = unprotect_secret(services, **content);
    if (!text) return text.failure();
    return read_vault_text(*text);
}

Status save_vault(const Services& services, const Vault& vault) {
    // Sealing happens before the path is resolved or anything is written, so a sealing failure
    // leaves the existing file as it was.
    auto sealed = protect_secret(services, write_vault_text(vault));
    if (!sealed) return sealed.failure();
    auto path = vault_path(services);
    if (!path) return path.failure();
    return storage::write_atomic(*path, *sealed);
}

Result<std::vector<AccountSummary>> account_list(const Services& services) {
    auto vault = load_vault(services);
    if (!vault) return vault.failure();
    std::vector<AccountSummary> summaries;
    // std::map iterates in ascending byte order of its keys, so the summaries come out sorted by
    // key. Each summary takes the record's own id field.
    for (const auto& [id, account] : *vault) {
        summaries.push_back({account.id, account.provider, account.email, account.name});
    }
    return summaries;
}

void account_remove(Executor& executor, AppState& state, const Services& services, std::string id,
                    std::function<void(Status)> done) {
    // services is captured by reference, so it must still exist when the lock is granted and the
    // work runs.
    state.vault_lock.acquire(executor, [&services, id = std::move(id), done = std::move(done)](FifoLock::Guard guard) {
        Status removed = guarded([&]() -> Status {
            auto vault = load_vault(services);
            if (!vault) return vault.failure();
            // Erasing an id that is not present changes nothing.
            vault->erase(id);
            // Written even when nothing was removed, or when there was no file.
            return save_vault(services, *vault);
        });
        // The lock is released before done runs, so the next waiter can proceed and done may
        // itself ask for vault_lock.
        guard.release();
        done(std::move(removed));
    });
}

}  // namespace orvalis::oauth
