#pragma once
// Random version-4 UUIDs for a bridge's session id and its URL token.
#include <optional>
#include <string>

namespace zelmo::vnc {

// 36 lower-case characters (8-4-4-4-12 hexadecimal digits) from the system's cryptographic random source;
// nullopt only when that source fails.
std::optional<std::string> make_uuid_v4();

}  // namespace zelmo::vnc
