#pragma once
// Text answered by a command whose body is not part of this build yet.
#include <string>

namespace zelmo {

inline std::string not_available_text(const std::string& command) {
    return "Funksjonen " + command + " er ikke tilgjengelig ennå.";
}

}  // namespace zelmo
