#pragma once
// Checks a downloaded file against a minisign signature and public key (Ed25519, plain "Ed" or prehashed "ED"
// with BLAKE2b-512), including the signature over the trusted comment.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelmo::shell::updater {

// `pubkey_b64`: Base64 of the public-key file (comment line + key line), as configured.
// `signature_b64`: Base64 of the .sig file, as the update reply carries it.
status verify_minisign(std::string_view pubkey_b64, std::string_view signature_b64, std::span<const std::uint8_t> file);

// Standard Base64 (with padding); nothing on malformed input.
bool base64_decode(std::string_view text, std::string& out);

}  // namespace zelmo::shell::updater
