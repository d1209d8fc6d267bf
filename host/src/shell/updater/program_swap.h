#pragma once
// Installing a verified update on Linux: the new program file takes the place of the running one in one atomic
// rename, and is then started with the arguments the program was started with.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace zelmo::shell::updater {

// The file of the running program (/proc/self/exe resolved).
std::filesystem::path running_program_file();

// Writes `bytes` beside `program_file` under a private name and renames it over `program_file` (mode 0755).
status replace_program_file(const std::filesystem::path& program_file, std::span<const std::uint8_t> bytes);

// Starts `program_file` with `args` in a new session, detached from this process.
status start_detached(const std::filesystem::path& program_file, const std::vector<std::string>& args);

}  // namespace zelmo::shell::updater
