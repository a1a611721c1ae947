#include "oauth/web_access_commands.h"

#include "http/fetch.h"
#include "oauth/api_proxy.h"
#include "oauth/vault.h"

namespace orvalis::oauth {

void register_web_access_commands(Dispatcher& dispatcher, std::shared_ptr<const Services> services) {
    if (!services) services = std::make_shared<const Services>(default_services());

    dispatcher.add({"http_fetch", CommandKind::async, [](Host& host, ArgReader& args) -> Result<Json> {
                        const auto request = args.required<http::HttpRequest>("req");
                        if (args.failed()) return args.failure();
                        auto response = http::http_fetch(*host.state.http_client, request);
                        if (!response) return response.failure();
                        return http::to_json(*response);
                    }});
    dispatcher.add({"api_fetch", CommandKind::async, [services](Host& host, ArgReader& args) -> Result<Json> {
                        const auto request = args.required<ApiRequest>("req");
                        if (args.failed()) return args.failure();
                        auto response = api_fetch(host.state, *services, request);
                        if (!response) return response.failure();
                        return http::to_json(*response);
                    }});
    dispatcher.add({"account_list", CommandKind::async, [services](Host&, ArgReader& args) -> Result<Json> {
                        if (args.failed()) return args.failure();
                        auto summaries = account_list(*services);
                        if (!summaries) return summaries.failure();
                        Json list = Json::array();
                        for (const AccountSummary& summary : *summaries) list.push_back(Json(to_json(summary)));
                        return list;
                    }});
    dispatcher.add({"account_remove", CommandKind::async, [services](Host& host, ArgReader& args) -> Result<Json> {
                        const auto id = args.required<std::string>("id");
                        if (args.failed()) return args.failure();
                        if (Status removed = account_remove(host.state, *services, id); !removed) {
                            return fail(removed.error());
                        }
                        return Json(nullptr);
                    }});
}

}  // namespace orvalis::oauth
