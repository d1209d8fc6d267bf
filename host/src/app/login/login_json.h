#pragma once
// The stored form of the remembered sign-in: the compact JSON text {"email":…,"password":…} (members in that
// order, no blanks, non-ASCII written as it is), kept in the credential store as UTF-16 little-endian bytes.
#include <optional>
#include <string>
#include <string_view>

#include "app/login/login_credentials.h"

namespace zelmo::login {

// The compact JSON text; none when a member is not valid UTF-8.
std::optional<std::string> write_login_json(const login_credentials& credentials);

// Accepts more than it writes: blanks around the value, the members in any order with further members skipped
// (email and password each exactly once, both strings), or an array of exactly two strings. Anything else: none.
std::optional<login_credentials> read_login_json(std::string_view text);

// UTF-8 <-> UTF-16LE bytes. Decoding fails on an odd length or an unpaired surrogate; encoding on bad UTF-8.
std::optional<std::string> utf8_to_utf16le(std::string_view utf8);
std::optional<std::string> utf16le_to_utf8(std::string_view bytes);

}  // namespace zelmo::login
