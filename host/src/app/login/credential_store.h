#pragma once
// Where the remembered sign-in lives: one entry of the desktop's credential store, found by its service and user
// names, holding raw secret bytes. The Secret Service backend is the product's; tests also use an in-memory one.
//
// World: called off the main thread, one call at a time (the dispatcher's keyring strand); a backend bounds every
// call in time.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelmo::login {

struct credential_entry {
    std::string service;
    std::string user;
    // The key the entry is found by: the user name, a full stop and the service name.
    std::string target() const { return user + "." + service; }
};

inline constexpr std::string_view login_service_name = "no.zelmo.intern.login";
inline constexpr std::string_view login_user_name = "remembered-login";
inline constexpr std::size_t max_user_name_chars = 513;
inline constexpr std::size_t max_target_name_chars = 32767;
inline constexpr std::size_t max_secret_bytes = 2560;  // the JSON text in UTF-16LE: 1280 code units

class credential_store {
public:
    virtual ~credential_store() = default;
    // The secret's bytes, or none when no entry exists. A failure's text is the backend's own (never shown).
    virtual result<std::optional<std::string>> read(const credential_entry& entry) = 0;
    // Creates the entry or replaces its secret.
    virtual status write(const credential_entry& entry, std::string_view secret) = 0;
    // Succeeds also when no entry existed.
    virtual status remove(const credential_entry& entry) = 0;
};

}  // namespace zelmo::login
