/*
 * Builds the context from the embedded file table and the configured security policy, and fails
 * with the missing path when either required page is absent.
 */
#include "main/context.h"

#include "app/app_config.h"

namespace orvalis {

Result<AppContext> build_context(std::span<const AssetEntry> entries) {
    AssetTable assets(entries, std::string(config::content_security_policy));
    for (const char* page : {"/index.html", "/reminder.html"}) {
        if (!assets.find(page)) return fail(std::string("the embedded pages lack ") + page);
    }
    return AppContext{{config::main_window()}, std::move(assets)};
}

}  // namespace orvalis
