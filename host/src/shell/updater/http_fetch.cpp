#include "shell/updater/http_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zelmo::shell::updater {
namespace {

struct transfer {
    fetch_reply reply;
    const fetch_progress* progress = nullptr;
    CURL* curl = nullptr;
    bool started = false;
    std::size_t max_body = 0;
    bool too_large = false;
};

void announce_start(transfer& t) {
    if (t.started) return;
    t.started = true;
    if (!t.progress || !t.progress->started) return;
    curl_off_t length = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.progress->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
}

std::size_t on_data(char* data, std::size_t size, std::size_t n, void* user) {
    auto& t = *static_cast<transfer*>(user);
    std::size_t bytes = size * n;
    if (t.reply.body.size() + bytes > t.max_body) {
        t.too_large = true;
        return 0;  // aborts the transfer
    }
    announce_start(t);
    t.reply.body.insert(t.reply.body.end(), data, data + bytes);
    if (t.progress && t.progress->chunk) t.progress->chunk(bytes);
    return bytes;
}

}  // namespace

result<fetch_reply> https_get(const std::string& url, const fetch_options& options, const fetch_progress* progress) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!url.starts_with("https://")) return fail("Oppdateringsadressen må bruke https: " + url);

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return fail("Kunne ikke starte nedlastingen.");
    transfer t;
    t.progress = progress;
    t.curl = curl.get();
    t.max_body = options.max_body;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Accept: " + options.accept).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_guard(headers, &curl_slist_free_all);

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.low_speed_timeout_s);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());

    CURLcode rc = curl_easy_perform(c);
    if (t.too_large) return fail("Svaret fra oppdateringsserveren er for stort.");
    if (rc != CURLE_OK) return fail(curl_easy_strerror(rc));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.reply.status);
    if (!t.started && t.reply.status >= 200 && t.reply.status < 300) announce_start(t);
    return std::move(t.reply);
}

}  // namespace zelmo::shell::updater
