#include "shell/updater/program_swap.h"

#include "base/child_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace zelmo::shell::updater {

std::filesystem::path running_program_file() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : p;
}

status replace_program_file(const std::filesystem::path& program_file, std::span<const std::uint8_t> bytes) {
    std::string temp =
        (program_file.parent_path() / ("." + program_file.filename().string() + ".update-XXXXXX")).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail("Kunne ikke skrive den nye programfilen: " + std::string(std::strerror(errno)));
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    bool ok = written == bytes.size() && fchmod(fd, 0755) == 0 && fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), program_file.c_str()) != 0) {
        if (ok) err = errno;
        ::unlink(temp.c_str());
        return fail("Kunne ikke erstatte programfilen: " + std::string(std::strerror(err)));
    }
    return ok_v;
}

status start_detached(const std::filesystem::path& program_file, const std::vector<std::string>& args) {
    std::vector<std::string> argv_storage{program_file.string()};
    argv_storage.insert(argv_storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    child_spawn_attributes attr(POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], nullptr, attr.get(), argv.data(), environ);
    if (rc != 0) return fail("Kunne ikke starte den nye versjonen: " + std::string(std::strerror(rc)));
    return ok_v;
}

}  // namespace zelmo::shell::updater
