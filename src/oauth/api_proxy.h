#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "http/fetch.h"
#include "app/app_state.h"
#include "app/args.h"
#include "app/host.h"
#include "oauth/services.h"

namespace orvalis::oauth {

// The argument `req` of api_fetch.
struct ApiRequest {
    std::string account_id;
    std::string url;
    std::optional<std::string> method;
    std::optional<http::HeaderMap> headers;
    std::optional<Json> body;  // null counts as absent
};

using FetchDone = http::FetchDone;

// Sends the request with the account's bearer token, only to https on an allowed API
// host; after a 401 refreshes the token once and sends it again. The address and
// method are checked before this returns (a refusal calls `done` at once); each token
// step runs on `executor` under vault_lock, each request on the client's event loop,
// where `done` gets the answer. `executor`, `state` and `services` must outlive the call.
void api_fetch(Executor& executor, AppState& state, const Services& services, const ApiRequest& request,
               FetchDone done);

}  // namespace orvalis::oauth

namespace orvalis {

template <>
struct JsonReader<oauth::ApiRequest> {
    static Result<oauth::ApiRequest> read(const Json& value);
};

}  // namespace orvalis
