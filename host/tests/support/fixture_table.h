#pragma once
// An embedded-file table built in memory from plain files, compressed the way the build step does it.
#include <map>
#include <string>
#include <vector>

#include "shell/embedded_files.h"

namespace zelmo::test {

class fixture_table {
public:
    explicit fixture_table(const std::map<std::string, std::string>& plain_files);
    const shell::embedded_table_data& data() const { return data_; }
    // Overwrites one stored byte of a file's stream (to make it undecodable).
    void corrupt(const std::string& key);

private:
    std::vector<std::string> keys_;
    std::vector<shell::embedded_file> files_;
    std::vector<std::uint8_t> blob_;
    std::vector<std::string> hash_texts_;
    std::vector<std::string_view> hashes_;
    shell::embedded_table_data data_;
};

std::string sha256_hash_text(const std::string& bytes);

}  // namespace zelmo::test
