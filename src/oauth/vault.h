#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "app/app_state.h"
#include "app/host.h"
#include "oauth/services.h"

namespace orvalis::oauth {

// One signed-in account, fields in the order they are written.
struct Account {
    std::string id;
    std::string provider;
    std::string email;
    std::string name;
    std::string client_id;
    std::optional<std::string> client_secret;
    std::optional<std::string> tenant;
    std::string refresh_token;
    std::string access_token;
    std::int64_t expires_at = 0;
};

// The accounts by id. No copy lives in memory between operations: each one reads the
// file anew and each change replaces the whole file.
using Vault = std::map<std::string, Account>;

// What the pages learn of an account.
struct AccountSummary {
    std::string id;
    std::string provider;
    std::string email;
    std::string name;
};

Json to_json(const AccountSummary& summary);

// The vault's JSON text: compact, `accounts` only, each account's ten keys in order.
std::string write_vault_text(const Vault& vault);
Result<Vault> read_vault_text(std::string_view text);

inline constexpr std::string_view protect_failure_text = "Falha ao cifrar credenciais (DPAPI)";
inline constexpr std::string_view unprotect_failure_text = "Não foi possível decifrar as credenciais guardadas";

Result<std::string> protect_secret(const Services& services, std::string_view plain);
Result<std::string> unprotect_secret(const Services& services, std::string_view sealed);

Result<std::filesystem::path> vault_path(const Services& services);

// Neither takes vault_lock: a caller that changes the vault holds it from its load
// until its save has returned.
Result<Vault> load_vault(const Services& services);
Status save_vault(const Services& services, const Vault& vault);

Result<std::vector<AccountSummary>> account_list(const Services& services);
// Removes the account stored under `id` (byte for byte) and always saves, under
// vault_lock. Returns at once; `done` runs on `executor` after the lock is released.
void account_remove(Executor& executor, AppState& state, const Services& services, std::string id,
                    std::function<void(Status)> done);

}  // namespace orvalis::oauth
