/*
 * Registers four host commands that reach the network or the account vault. http_fetch, api_fetch
 * and account_remove are deferred: they answer later through their Completion, once a request or
 * vault_lock has finished. account_list is async and returns its JSON directly. One Services
 * object, either supplied or built from default_services, is shared by the handlers through
 * shared_ptr captures.
 */
#include "oauth/web_access_commands.h"

#include "core/guarded.h"
#include "http/fetch.h"
#include "oauth/api_proxy.h"
#include "oauth/vault.h"

namespace orvalis::oauth {

void register_web_access_commands(Dispatcher& dispatcher, std::shared_ptr<const Services> services) {
    // The default is built once per registration and stays alive through the handlers' captures
    // for as long as those handlers exist.
    if (!services) services = std::make_shared<const Services>(default_services());

    // Deferred: a request waiting for its answer holds no worker.
    dispatcher.add({"http_fetch", CommandKind::deferred, nullptr, [](Host& host, ArgReader& args, Completion done) {
                        const auto request = args.required<http::HttpRequest>("req");
                        // A missing or malformed req answers at once with the reader's failure,
                        // before any request starts.
                        if (args.failed()) return done(args.failure());
                        http::http_fetch(*host.state.http_client, request,
                                         [done](Result<http::FetchResponse> response) {
                                             if (!response) return done(response.failure());
                                             done(guarded([&]() -> Result<Json> { return http::to_json(*response); }));
                                         });
                    }});
    // Deferred: neither a call waiting for vault_lock nor one waiting for its answer holds a worker.
    dispatcher.add({"api_fetch", CommandKind::deferred, nullptr,
                    [services](Host& host, ArgReader& args, Completion done) {
                        const auto request = args.required<ApiRequest>("req");
                        if (args.failed()) return done(args.failure());
                        api_fetch(host.executor, host.state, *services, request,
                                  [services, done](Result<http::FetchResponse> response) {
                                      if (!response) return done(response.failure());
                                      done(guarded([&]() -> Result<Json> { return http::to_json(*response); }));
                                  });
                    }});
    dispatcher.add({"account_list", CommandKind::async, [services](Host&, ArgReader& args) -> Result<Json> {
                        // No argument is read, but this check still returns any failure the reader
                        // already holds. The vault is read without taking vault_lock.
                        if (args.failed()) return args.failure();
                        auto summaries = account_list(*services);
                        if (!summaries) return summaries.failure();
                        Json list = Json::array();
                        for (const AccountSummary& summary : *summaries) list.push_back(to_json(summary));
                        return list;
                    }});
    dispatcher.add({"account_remove", CommandKind::deferred, nullptr,
                    [services](Host& host, ArgReader& args, Completion done) {
                        auto id = args.required<std::string>("id");
                        if (args.failed()) return done(args.failure());
                        // account_remove holds services by reference, so this capture keeps it
                        // alive until done runs. On success the command answers JSON null.
                        account_remove(host.executor, host.state, *services, std::move(id), [services, done](Status removed) {
                            if (!removed) return done(fail(removed.error()));
                            done(Json(nullptr));
                        });
                    }});
}

}  // namespace orvalis::oauth
