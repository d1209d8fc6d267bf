#pragma once
// Folders of the user's own data (the page's storage with the sign-in's token, the local database, the web view's
// caches) are the user's alone. Made when missing; an earlier start, or a library that makes its files with the
// umask (readable by every user of the machine), may have left the folder or anything below it open: each folder
// below it is narrowed to 0700 and each file to 0600. Links are neither followed nor changed.
#include <filesystem>

#include "base/result.h"

namespace zelmo::shell {

status make_private_folder(const std::filesystem::path& folder);

}  // namespace zelmo::shell
