#pragma once
// The three remembered sign-in commands. Each answers null, the stored pair, or one of six Norwegian texts;
// the store's own error texts never reach the page.
#include <nlohmann/json.hpp>

#include "app/login/credential_store.h"
#include "app/login/login_credentials.h"
#include "base/result.h"

namespace zelmo::login {

// Describes the one entry from its service and user names, checking them against the store's limits.
result<credential_entry> open_credential_entry(std::string_view service = login_service_name,
                                               std::string_view user = login_user_name);

result<nlohmann::ordered_json> load_login_credentials(credential_store& store);
result<nlohmann::ordered_json> save_login_credentials(credential_store& store, const login_credentials& credentials);
result<nlohmann::ordered_json> forget_login_credentials(credential_store& store);

}  // namespace zelmo::login
