#pragma once
// The remembered sign-in as the page hands it over and as it is kept.
#include <string>

namespace zelmo::login {

struct login_credentials {
    std::string email;
    std::string password;
};

}  // namespace zelmo::login
