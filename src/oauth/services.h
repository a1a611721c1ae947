#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/data_protection.h"

namespace orvalis::oauth {

// Everything the account code reaches outside itself: the provider endpoints, the
// allowed API hosts, the data folder, the per-user key and the clock. The program uses
// default_services(); tests build their own.
struct Services {
    std::string google_token_endpoint;
    std::string microsoft_identity_origin;
    std::vector<std::string> api_hosts;
    std::string entropy;
    std::function<Result<std::filesystem::path>()> data_dir;
    platform::DataProtection protection;
    std::function<std::int64_t()> clock;
};

Services default_services();

}  // namespace orvalis::oauth
