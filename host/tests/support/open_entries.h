#pragma once
// Folders of the user's own data in tests: making one as an earlier start under the usual umask left it (folders
// 0755, files 0644), and listing what in a tree is not the user's alone.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelmo::testing {

// `root` (a folder or a file) and each folder below it that is not 0700, and each file that is not 0600, with its mode.
inline std::vector<std::string> open_entries(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    auto check = [&](const fs::path& path) {
        const auto status = fs::symlink_status(path);
        const auto mode = status.permissions() & fs::perms::all;
        const bool ok = fs::is_directory(status)      ? mode == fs::perms::owner_all
                        : fs::is_regular_file(status) ? mode == (fs::perms::owner_read | fs::perms::owner_write)
                                                      : true;
        if (!ok) out.push_back(path.string() + " " + std::to_string(static_cast<unsigned>(mode)));
    };
    check(root);
    if (fs::is_directory(fs::symlink_status(root)))
        for (const auto& entry : fs::recursive_directory_iterator(root)) check(entry.path());
    return out;
}

// `root` with a file and a folder holding a file, all open to every user.
inline void leave_open(const std::filesystem::path& root, const std::string& file, const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(root / folder);
    std::ofstream(root / file) << "x";
    std::ofstream(root / folder / "inne") << "x";
    const auto open_folder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
    const auto open_file =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    for (const auto& folder_path : {root, root / folder}) fs::permissions(folder_path, open_folder);
    for (const auto& file_path : {root / file, root / folder / "inne"}) fs::permissions(file_path, open_file);
}

}  // namespace zelmo::testing
