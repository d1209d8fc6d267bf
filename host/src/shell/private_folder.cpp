#include "shell/private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace zelmo::shell {

namespace fs = std::filesystem;

namespace {

// An entry that is gone or cannot be changed is left as it is: it is the folder's own mode that keeps others out.
void narrow(const fs::path& path, const fs::file_status& status) {
    std::error_code ec;
    if (fs::is_directory(status))
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    else if (fs::is_regular_file(status))
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

}  // namespace

status make_private_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && ::chmod(folder.c_str(), 0700) != 0) ec = std::error_code(errno, std::generic_category());
    if (ec) return fail("Mappen " + folder.string() + " kunne ikke gjøres privat: " + ec.message() + ".");
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code gone;
        narrow(it->path(), it->symlink_status(gone));
    }
    return ok_v;
}

}  // namespace zelmo::shell
