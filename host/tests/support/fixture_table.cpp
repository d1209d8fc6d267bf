#include "support/fixture_table.h"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace zelmo::test {

std::string sha256_hash_text(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    unsigned char b64[64] = {};
    EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

fixture_table::fixture_table(const std::map<std::string, std::string>& plain_files) {
    for (auto& [key, plain] : plain_files) {
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 64);
        std::size_t size = out.size();
        if (!BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, plain.size(),
                                   reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data()))
            throw std::runtime_error("compression failed");
        keys_.push_back(key);
        files_.push_back({{}, blob_.size(), size});
        blob_.insert(blob_.end(), out.begin(), out.begin() + static_cast<long>(size));
        if (key.ends_with(".js")) hash_texts_.push_back(sha256_hash_text(plain));
    }
    for (std::size_t i = 0; i < keys_.size(); ++i) files_[i].key = keys_[i];  // std::map keeps byte order
    for (auto& h : hash_texts_) hashes_.push_back(h);
    data_ = {files_, blob_.data(), hashes_};
}

void fixture_table::corrupt(const std::string& key) {
    for (auto& f : files_)
        if (f.key == key) blob_[f.offset] ^= 0xFF;
}

}  // namespace zelmo::test
