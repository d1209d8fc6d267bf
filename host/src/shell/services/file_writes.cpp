#include "shell/services/file_writes.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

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

namespace {

// Closes a descriptor when it goes.
struct descriptor {
    int fd = -1;
    explicit descriptor(int fd) : fd(fd) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

constexpr int temporary_name_tries = 16;

// ".zelmo-<16 hex digits>.part": a name nobody can plant a link at beforehand.
std::string random_temporary_name() {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = ".zelmo-";
    for (unsigned char b : bytes) {
        name.push_back(hex[b >> 4]);
        name.push_back(hex[b & 15]);
    }
    return name + ".part";
}

bool write_all(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

status write_file_replacing(const std::string& path, const std::string& bytes) {
    const fs::path target(path);
    const std::string name = target.filename().string();
    // The chosen folder is opened once; the temporary file and the rename are relative to it, so a folder swapped
    // for a link meanwhile changes nothing.
    descriptor folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0 || name.empty()) return fail("failed to open file at path: " + path);
    // Created anew and exclusively under a random name, never through a link planted at it (O_EXCL refuses any
    // existing name, a link included), with the permissions a new file of the user gets.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < temporary_name_tries && fd < 0; ++attempt) {
        temporary = random_temporary_name();
        if (temporary.empty()) break;
        fd = ::openat(folder.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("failed to open file at path: " + path);
    descriptor out(fd);
    // A file that is replaced keeps its permissions (a private file stays private); a link there is not followed.
    struct stat old {};
    if (::fstatat(folder.fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(out.fd, old.st_mode & 0777) != 0) {
        ::unlinkat(folder.fd, temporary.c_str(), 0);
        return fail("failed to write file at path: " + path);
    }
    const bool written = write_all(out.fd, bytes);
    if (!written || ::close(std::exchange(out.fd, -1)) != 0) {
        ::unlinkat(folder.fd, temporary.c_str(), 0);
        return fail("failed to write file at path: " + path);
    }
    if (::renameat(folder.fd, temporary.c_str(), folder.fd, name.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlinkat(folder.fd, temporary.c_str(), 0);
        return fail("failed to write file at path: " + path + ": " + reason);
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
