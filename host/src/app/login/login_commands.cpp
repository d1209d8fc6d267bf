#include "app/login/login_commands.h"

#include "app/login/login_json.h"

namespace zelmo::login {

namespace {
constexpr const char* open_failed = "Kunne ikke åpne legitimasjonslageret.";
constexpr const char* read_failed = "Kunne ikke hente lagret innlogging.";
constexpr const char* unreadable = "Kunne ikke lese lagret innlogging.";
constexpr const char* encode_failed = "Kunne ikke klargjøre innlogging.";
constexpr const char* write_failed = "Kunne ikke lagre innlogging i legitimasjonslageret.";
constexpr const char* delete_failed = "Kunne ikke slette lagret innlogging.";
}  // namespace

result<credential_entry> open_credential_entry(std::string_view service, std::string_view user) {
    credential_entry entry{std::string(service), std::string(user)};
    if (service.empty() || user.empty() || user.size() > max_user_name_chars ||
        entry.target().size() > max_target_name_chars)
        return fail(open_failed);
    return entry;
}

result<nlohmann::ordered_json> load_login_credentials(credential_store& store) {
    auto entry = open_credential_entry();
    if (!entry) return fail(entry.error_message());
    auto secret = store.read(*entry);
    if (!secret) return fail(read_failed);
    if (!secret->has_value()) return nlohmann::ordered_json(nullptr);
    auto text = utf16le_to_utf8(**secret);
    if (!text) return fail(read_failed);
    auto credentials = read_login_json(*text);
    if (!credentials) return fail(unreadable);
    return nlohmann::ordered_json{{"email", credentials->email}, {"password", credentials->password}};
}

result<nlohmann::ordered_json> save_login_credentials(credential_store& store, const login_credentials& credentials) {
    auto text = write_login_json(credentials);
    if (!text) return fail(encode_failed);
    auto entry = open_credential_entry();
    if (!entry) return fail(entry.error_message());
    auto secret = utf8_to_utf16le(*text);
    if (!secret) return fail(encode_failed);
    if (secret->size() > max_secret_bytes) return fail(write_failed);
    if (!store.write(*entry, *secret)) return fail(write_failed);
    return nlohmann::ordered_json(nullptr);
}

result<nlohmann::ordered_json> forget_login_credentials(credential_store& store) {
    auto entry = open_credential_entry();
    if (!entry) return fail(entry.error_message());
    if (!store.remove(*entry)) return fail(delete_failed);
    return nlohmann::ordered_json(nullptr);
}

}  // namespace zelmo::login
