#pragma once
// The child processes of one process, read from /proc: their ids, optionally only those whose command name
// (as the kernel keeps it, at most 15 characters) begins with a prefix.
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo::testing {

inline std::vector<pid_t> child_processes(pid_t parent, std::string_view name_prefix = "") {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 > line.size()) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && std::string_view(line).substr(open + 1, close - open - 1).starts_with(name_prefix))
            found.push_back(std::stoi(name));
    }
    return found;
}

}  // namespace zelmo::testing
