#pragma once
// Runs one change of the root helper with administrator (root) rights: in place when the host already runs as
// root, otherwise through pkexec, which asks the user through the desktop's polkit agent. Blocking.
//
// In place, the helper's own message is the error text. Through pkexec only the exit code is read, as
// pkexec gives no reliable way to tell its own messages from the helper's.
#include <string>
#include <vector>

#include "base/result.h"

namespace zelmo::network {

inline constexpr const char* elevation_declined_text =
    "Endringen ble avbrutt. Godkjenn Linux-forespørselen for å endre nettverkskortet.";
inline constexpr const char* elevation_unavailable_text =
    "Kunne ikke be om administratorrettigheter. Prøv igjen eller start programmet som administrator.";
inline constexpr const char* change_failed_text =
    "Linux kunne ikke fullføre nettverksendringen. Kontroller kortets oppdaterte innstillinger før du prøver igjen.";

// pkexec's own exit codes: 126 when the user dismissed the prompt, 127 when authorisation failed or could not
// be asked for (no agent, not authorised). The helper itself never exits with either.
inline constexpr int pkexec_dismissed_exit = 126;
inline constexpr int pkexec_failed_exit = 127;

struct elevation_options {
    std::string helper_path;  // absolute: pkexec refuses relative paths
    std::string pkexec_path = "/usr/bin/pkexec";
    bool in_place = false;  // the host already runs as root
};

// The helper beside this program's own executable, run in place when the effective user is root.
elevation_options default_elevation();

status run_elevated(const elevation_options& options, const std::vector<std::string>& helper_args);

}  // namespace zelmo::network
