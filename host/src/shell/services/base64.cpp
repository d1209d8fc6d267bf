#include "shell/services/base64.h"

#include <openssl/evp.h>

namespace zelmo::shell {

result<std::string> decode_base64(const std::string& text) {
    if (text.size() % 4 != 0) return fail("invalid args `base64`: not Base64");
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return fail("invalid args `base64`: not Base64");
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

}  // namespace zelmo::shell
