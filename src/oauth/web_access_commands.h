#pragma once

#include <memory>

#include "app/dispatcher.h"
#include "oauth/services.h"

namespace orvalis::oauth {

// http_fetch, api_fetch, account_list and account_remove.
void register_web_access_commands(Dispatcher& dispatcher, std::shared_ptr<const Services> services = nullptr);

}  // namespace orvalis::oauth
