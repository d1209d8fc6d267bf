#pragma once
// The credential store on the Linux desktop: the Secret Service (the login keyring), reached through libsecret.
// The entry is one item of the default collection, matched by its schema and the attributes service, username and
// target; its secret is stored as raw bytes. When no Secret Service answers within the deadline, each call fails
// (the commands then answer their own failure texts) and nothing else is affected.
//
// World: any one thread at a time; each call blocks its thread for at most `call_deadline`.
#include <chrono>

#include "app/login/credential_store.h"

namespace zelmo::login {

class secret_service_store final : public credential_store {
public:
    // A locked keyring or a bus that never answers must not hold the window for long.
    static constexpr std::chrono::seconds call_deadline{5};

    result<std::optional<std::string>> read(const credential_entry& entry) override;
    status write(const credential_entry& entry, std::string_view secret) override;
    status remove(const credential_entry& entry) override;
};

}  // namespace zelmo::login
