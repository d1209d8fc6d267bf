#pragma once
// Standard Base64 (with padding) as the page sends file bytes to the shell's services.
#include <string>

#include "base/result.h"

namespace zelmo::shell {

// The bytes of `text`; fails with "invalid args `base64`: not Base64" when it is not padded Base64.
result<std::string> decode_base64(const std::string& text);

}  // namespace zelmo::shell
