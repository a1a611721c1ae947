/*
 * Fills the program's Services from the fixed provider constants, the default data folder, the
 * per-user key file and the system clock.
 */
#include "oauth/services.h"

#include "oauth/service_config.h"
#include "oauth/token.h"
#include "storage/store_files.h"

namespace orvalis::oauth {

Services default_services() {
    Services services{std::string(config::google_token_endpoint),
                      std::string(config::microsoft_identity_origin),
                      {},
                      std::string(config::data_protection_entropy),
                      [] { return storage::ensure_data_dir(); },
                      platform::DataProtection(platform::DataProtection::default_key_file()),
                      [] { return unix_now(); }};
    // api_hosts starts empty in the aggregate above; each constant view is copied here into an
    // owned string.
    for (std::string_view host : config::api_hosts) services.api_hosts.emplace_back(host);
    return services;
}

}  // namespace orvalis::oauth
