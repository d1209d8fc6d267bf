#include "shell/services/preview_files.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "shell/services/base64.h"
#include "shell/services/service_args.h"

namespace zelmo::shell {
namespace {

// The media types a preview may have, as they are sent with the file.
std::optional<std::string> served_media_type(std::string_view requested) {
    const auto bare = requested.substr(0, requested.find(';'));
    if (bare == "application/pdf") return std::string(bare);
    if (bare == "text/plain") return std::string("text/plain; charset=utf-8");
    return std::nullopt;
}

std::optional<std::string> random_token() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
    std::string token;
    for (auto b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    return token;
}

}  // namespace

result<std::string> preview_files::hold(std::string bytes, std::string_view media_type) {
    auto served = served_media_type(media_type);
    if (!served) return fail("Forhåndsvisning støttes ikke for filtypen " + std::string(media_type) + ".");
    if (bytes.size() > max_total_bytes) return fail("Filen er for stor til å forhåndsvises.");
    auto token = random_token();
    if (!token) return fail("Forhåndsvisningen kunne ikke lages.");
    const std::string url = origin_ + std::string(path_prefix) + *token;
    std::lock_guard lock(mutex_);
    while (!held_.empty() && (held_.size() >= max_files || total_bytes_ + bytes.size() > max_total_bytes)) {
        total_bytes_ -= held_.front().file.bytes->size();
        held_.pop_front();
    }
    total_bytes_ += bytes.size();
    held_.push_back({*token, {*served, std::make_shared<const std::string>(std::move(bytes))}});
    return url;
}

std::deque<preview_files::entry>::iterator preview_files::held_entry(std::string_view url) {
    const std::string prefix = origin_ + std::string(path_prefix);
    if (!url.starts_with(prefix)) return held_.end();
    const auto token = url.substr(prefix.size());
    return std::find_if(held_.begin(), held_.end(), [&](const entry& e) { return e.token == token; });
}

status preview_files::append(std::string_view url, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    auto e = held_entry(url);
    if (e == held_.end()) return fail("Forhåndsvisningen finnes ikke lenger.");
    if (total_bytes_ + bytes.size() > max_total_bytes) return fail("Filen er for stor til å forhåndsvises.");
    // A new string: a request being served keeps the bytes it was given.
    auto grown = std::make_shared<std::string>(*e->file.bytes);
    grown->append(bytes);
    e->file.bytes = std::move(grown);
    total_bytes_ += bytes.size();
    return ok_v;
}

bool preview_files::release(std::string_view url) {
    std::lock_guard lock(mutex_);
    auto e = held_entry(url);
    if (e == held_.end()) return false;
    total_bytes_ -= e->file.bytes->size();
    held_.erase(e);
    return true;
}

std::optional<preview_file> preview_files::find(std::string_view path) const {
    if (!path.starts_with(path_prefix)) return std::nullopt;
    const auto token = path.substr(path_prefix.size());
    std::lock_guard lock(mutex_);
    for (const auto& e : held_)
        if (e.token == token) return e.file;
    return std::nullopt;
}

std::size_t preview_files::count() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

void register_preview_services(plugin_registry& registry, preview_files& store) {
    registry.add("plugin:preview|hold", [&store](invoke_request& r) {
        auto data = required_text(r.args, "base64");
        if (!data) return r.reply(fail(data.error_message()));
        auto media_type = required_text(r.args, "mimeType");
        if (!media_type) return r.reply(fail(media_type.error_message()));
        auto bytes = decode_base64(*data);
        if (!bytes) return r.reply(fail(bytes.error_message()));
        auto url = store.hold(std::move(*bytes), *media_type);
        if (!url) return r.reply(fail(url.error_message()));
        r.reply(nlohmann::ordered_json(*url));
    });
    registry.add("plugin:preview|append", [&store](invoke_request& r) {
        auto url = required_text(r.args, "url");
        if (!url) return r.reply(fail(url.error_message()));
        auto data = required_text(r.args, "base64");
        if (!data) return r.reply(fail(data.error_message()));
        auto bytes = decode_base64(*data);
        if (!bytes) return r.reply(fail(bytes.error_message()));
        auto appended = store.append(*url, *bytes);
        if (!appended) return r.reply(fail(appended.error_message()));
        r.reply(nlohmann::ordered_json(nullptr));
    });
    registry.add("plugin:preview|release", [&store](invoke_request& r) {
        auto url = required_text(r.args, "url");
        if (!url) return r.reply(fail(url.error_message()));
        store.release(*url);
        r.reply(nlohmann::ordered_json(nullptr));
    });
}

}  // namespace zelmo::shell
