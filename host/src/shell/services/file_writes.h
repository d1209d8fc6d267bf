#pragma once
// "plugin:fs|write_file": writes a file the page produced, but only to a path the user chose in the save dialog
// (the file-system scope grants nothing else, and dropped files or folders grant nothing at all).
//
// World: the scope is thread-safe; writes run on the calling (main) thread.
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/result.h"
#include "shell/plugin_registry.h"

namespace zelmo::shell {

// The paths admitted at run time, for the rest of the process's life.
class file_scope {
public:
    void admit(const std::string& path);
    // The admitted path that `path` names (compared in lexically normal form), or nothing.
    std::optional<std::string> admitted(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> admitted_;  // absolute, lexically normalised
};

// Writes `bytes` to `path` through a temporary file in the same folder, so a failed write leaves the old file whole.
// The temporary file has a random name and is made exclusively, never through a link; the rename then replaces
// whatever is at `path` (a link there included) and follows no link. A file replaced keeps its permissions.
// Temporary files that earlier saves into the folder left behind when they were cut off (a crash, a kill) are
// removed first: those unchanged for stale_temporary_age that no running save holds.
status write_file_replacing(const std::string& path, const std::string& bytes);
// A save writes a few megabytes at most, in moments: a temporary file this old is no running save's.
inline constexpr std::chrono::minutes stale_temporary_age{10};

// Args: {path: string, base64: string}. Reply: null.
void register_file_write_services(plugin_registry& registry, file_scope& scope);

}  // namespace zelmo::shell
