#include "support/temp_dir.h"

#include <openssl/evp.h>
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

namespace zelmo::test {

int run_command(const std::string& command_line) {
    int status = std::system(command_line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string base64(const std::string& text) {
    std::vector<unsigned char> out(4 * ((text.size() + 2) / 3) + 1);
    int n =
        EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<std::size_t>(n));
}

}  // namespace zelmo::test
