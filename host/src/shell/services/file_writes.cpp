#include "shell/services/file_writes.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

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
constexpr std::string_view temporary_prefix = ".zelmo-";
constexpr std::string_view temporary_suffix = ".part";
constexpr std::size_t temporary_hex_digits = 16;

// ".zelmo-<16 hex digits>.part": a name nobody can plant a link at beforehand.
std::string random_temporary_name() {
    unsigned char bytes[temporary_hex_digits / 2];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string name(temporary_prefix);
    for (unsigned char b : bytes) {
        name.push_back(hex[b >> 4]);
        name.push_back(hex[b & 15]);
    }
    return name + std::string(temporary_suffix);
}

bool is_temporary_name(std::string_view name) {
    if (name.size() != temporary_prefix.size() + temporary_hex_digits + temporary_suffix.size() ||
        !name.starts_with(temporary_prefix) || !name.ends_with(temporary_suffix))
        return false;
    auto digits = name.substr(temporary_prefix.size(), temporary_hex_digits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); });
}

// Removes the temporary files of saves into this folder that a crash or a kill cut off. One is left over when it is
// a regular file, unchanged for stale_temporary_age and locked by no process: a running save holds its lock from
// the moment it made the file, and only gives it up after the last write, moments before the rename.
void remove_stale_temporaries(int folder) {
    int listing_fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0) return;
    DIR* listing = ::fdopendir(listing_fd);
    if (!listing) {
        ::close(listing_fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
        if (is_temporary_name(entry->d_name)) names.emplace_back(entry->d_name);
    ::closedir(listing);

    const auto now = std::chrono::system_clock::now();
    for (const auto& name : names) {
        // Never through a link, and a FIFO planted under such a name does not hold the save up.
        descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held {};
        if (file.fd < 0 || ::fstat(file.fd, &held) != 0 || !S_ISREG(held.st_mode)) continue;
        const auto changed =
            std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(held.st_mtim.tv_sec) + std::chrono::nanoseconds(held.st_mtim.tv_nsec)));
        if (now - changed < stale_temporary_age || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
        // Still the same file under that name: it is the one looked at, not one put there meanwhile.
        struct stat named {};
        if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlinkat(folder, name.c_str(), 0);
    }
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
    remove_stale_temporaries(folder.fd);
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
    // Held until the file is closed: the mark of a save in progress for remove_stale_temporaries() of another save.
    ::flock(out.fd, LOCK_EX | LOCK_NB);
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
