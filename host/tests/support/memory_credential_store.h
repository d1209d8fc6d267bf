#pragma once
// The credential store kept in memory, for unit tests: holds raw secrets by target name and can be told to fail.
#include <map>
#include <string>

#include "app/login/credential_store.h"

namespace zelmo::testing {

class memory_credential_store final : public login::credential_store {
public:
    bool fail_reads = false, fail_writes = false, fail_removes = false;
    std::map<std::string, std::string> entries;  // target name -> secret bytes

    result<std::optional<std::string>> read(const login::credential_entry& entry) override {
        if (fail_reads) return fail("read refused");
        auto it = entries.find(entry.target());
        if (it == entries.end()) return std::optional<std::string>{};
        return std::optional<std::string>{it->second};
    }
    status write(const login::credential_entry& entry, std::string_view secret) override {
        if (fail_writes) return fail("write refused");
        entries[entry.target()] = std::string(secret);
        return ok_v;
    }
    status remove(const login::credential_entry& entry) override {
        if (fail_removes) return fail("delete refused");
        entries.erase(entry.target());
        return ok_v;
    }
};

}  // namespace zelmo::testing
