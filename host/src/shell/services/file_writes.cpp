#include "shell/services/file_writes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell/services/base64.h"
#include "shell/services/service_args.h"

namespace zelmo::shell {
namespace fs = std::filesystem;
namespace {

std::string normalised(const std::string& path) { return fs::path(path).lexically_normal().string(); }

}  // namespace

void file_scope::admit(const std::string& path) {
    std::lock_guard lock(mutex_);
    admitted_.insert(normalised(path));
}

std::optional<std::string> file_scope::admitted(const std::string& path) const {
    if (!fs::path(path).is_absolute()) return std::nullopt;
    auto normal = normalised(path);
    std::lock_guard lock(mutex_);
    if (!admitted_.count(normal)) return std::nullopt;
    return normal;
}

status write_file_replacing(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".zelmo-part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return fail("failed to open file at path: " + path);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return fail("failed to write file at path: " + path);
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return fail("failed to write file at path: " + path + ": " + ec.message());
    }
    return ok_v;
}

void register_file_write_services(plugin_registry& registry, file_scope& scope) {
    registry.add("plugin:fs|write_file", [&scope](invoke_request& r) {
        auto path = required_text(r.args, "path");
        if (!path) return r.reply(fail(path.error_message()));
        auto data = required_text(r.args, "base64");
        if (!data) return r.reply(fail(data.error_message()));
        auto target = scope.admitted(*path);
        if (!target) return r.reply(fail("forbidden path: " + *path));
        auto bytes = decode_base64(*data);
        if (!bytes) return r.reply(fail(bytes.error_message()));
        auto written = write_file_replacing(*target, *bytes);
        if (!written) return r.reply(fail(written.error_message()));
        r.reply(nlohmann::ordered_json(nullptr));
    });
}

}  // namespace zelmo::shell
