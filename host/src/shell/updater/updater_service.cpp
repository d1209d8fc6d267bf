#include "shell/updater/updater_service.h"

#include <boost/asio/post.hpp>

#include "shell/updater/http_fetch.h"
#include "shell/updater/minisign.h"
#include "shell/updater/program_swap.h"

namespace zelmo::shell::updater {

using json = nlohmann::ordered_json;

updater_options updater_options_from(const application_config& config, std::vector<std::string> original_args,
                                     std::function<void()> exit_program) {
    updater_options o;
    o.endpoint = config.updater.endpoint;
    o.pubkey = config.updater.pubkey;
    o.current_version = config.version_text;
    o.ca_file = config.updater.ca_file;
    o.target.arch = machine_arch();
    o.program_file = running_program_file();
    o.original_args = std::move(original_args);
    o.exit_program = std::move(exit_program);
    return o;
}

updater_service::updater_service(updater_options options, runtime& rt, event_sink& events)
    : options_(std::move(options)), rt_(rt), events_(events),
      user_agent_("zelmo-intern-updater/" + options_.current_version) {}

result<std::optional<offered_update>> updater_service::check() {
    {
        std::lock_guard lock(mutex_);
        offered_.reset();  // each check takes the place of the previous one
    }
    auto current = semver::parse(options_.current_version);
    if (!current) return fail("ugyldig programversjon: " + options_.current_version);
    std::string url = expand_endpoint(options_.endpoint, options_.current_version, options_.target);
    auto reply = https_get(url, {.accept = "application/json",
                                 .user_agent = user_agent_,
                                 .ca_file = options_.ca_file,
                                 .max_body = 1024 * 1024});
    if (!reply) return fail(reply.error_message());
    std::string body(reply->body.begin(), reply->body.end());
    auto offer = parse_update_reply(reply->status, body, *current, options_.target);
    if (!offer) return offer;
    if (*offer && !(*offer)->url.starts_with("https://"))
        return fail("Adressen til installasjonsfilen må bruke https: " + (*offer)->url);
    std::lock_guard lock(mutex_);
    offered_ = *offer;
    return offer;
}

status updater_service::download_and_install() {
    std::optional<offered_update> offer;
    {
        std::lock_guard lock(mutex_);
        offer = offered_;
    }
    if (!offer) return fail("Ingen oppdatering er tilgjengelig.");
    fetch_progress progress{
        .started =
            [this](std::optional<std::uint64_t> length) {
                json data = json::object();
                if (length) data["contentLength"] = *length;
                events_.emit(progress_event, {{"event", "Started"}, {"data", data}});
            },
        .chunk =
            [this](std::size_t n) {
                events_.emit(progress_event, {{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
            },
    };
    auto download = https_get(
        offer->url, {.accept = "application/octet-stream", .user_agent = user_agent_, .ca_file = options_.ca_file},
        &progress);
    if (!download) return fail(download.error_message());
    if (download->status < 200 || download->status > 299)
        return fail("Nedlastingen av oppdateringen feilet med HTTP " + std::to_string(download->status) + ".");
    events_.emit(progress_event, {{"event", "Finished"}, {"data", json::object()}});

    // Nothing is written or started before the signature holds.
    if (auto verified = verify_minisign(options_.pubkey, offer->signature, download->body); !verified) return verified;
    if (options_.program_file.empty()) return fail("Fant ikke programfilen som skal oppdateres.");
    if (auto replaced = replace_program_file(options_.program_file, download->body); !replaced) return replaced;
    if (auto started = start_detached(options_.program_file, options_.original_args); !started) return started;
    if (options_.exit_program) options_.exit_program();
    return ok_v;
}

void updater_service::register_in(plugin_registry& registry) {
    registry.add("plugin:updater|check", [this](invoke_request& request) {
        boost::asio::post(rt_.blocking_pool(), [this, reply = std::move(request.reply)] {
            auto offer = check();
            if (!offer) return reply(fail(offer.error_message()));
            if (!*offer) return reply(json(nullptr));
            const auto& o = **offer;
            reply(json{{"version", o.version},
                       {"currentVersion", o.current_version},
                       {"date", o.date ? json(*o.date) : json(nullptr)},
                       {"body", o.notes ? json(*o.notes) : json(nullptr)}});
        });
    });
    registry.add("plugin:updater|download_and_install", [this](invoke_request& request) {
        boost::asio::post(rt_.blocking_pool(), [this, reply = std::move(request.reply)] {
            auto installed = download_and_install();
            if (!installed) return reply(fail(installed.error_message()));
            reply(json(nullptr));
        });
    });
}

}  // namespace zelmo::shell::updater
