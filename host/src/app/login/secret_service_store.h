#pragma once
// The credential store on the Linux desktop: the Secret Service (the login keyring), reached through libsecret.
// The entry is one item of the default collection, matched by its schema and the attributes service, username and
// target; its secret is stored as raw bytes. When no Secret Service answers within the deadline, each call fails
// (the commands then answer their own failure texts) and nothing else is affected.
//
// A call may open the desktop's own prompt: unlock the login keyring, or create one where the desktop has none
// yet. It then waits while the person reads and types, so the deadline is generous, and the calls never run on
// the GTK main thread (the dispatcher runs them on the blocking pool).
//
// World: any one thread at a time, never the main loop's; each call blocks its thread for at most
// `call_deadline`.
#include <chrono>

#include "app/login/credential_store.h"

namespace zelmo::login {

class secret_service_store final : public credential_store {
public:
    // Time for a person to answer the keyring's prompt; a bus that never answers fails sooner (D-Bus's own
    // 25 s call timeout).
    static constexpr std::chrono::seconds call_deadline{120};

    result<std::optional<std::string>> read(const credential_entry& entry) override;
    status write(const credential_entry& entry, std::string_view secret) override;
    status remove(const credential_entry& entry) override;
};

}  // namespace zelmo::login
