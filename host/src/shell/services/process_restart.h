#pragma once
// "plugin:process|restart" {}: starts the program anew with the arguments it was started with, then ends this
// process through the shell's normal quit. The process service's exit operation is not offered.
//
// World: main thread.
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/plugin_registry.h"

namespace zelmo::shell {

class process_launcher {
public:
    virtual ~process_launcher() = default;
    // Starts `program` with argv[0] = program and then `args`; does not wait for it.
    virtual status spawn(const std::string& program, const std::vector<std::string>& args) = 0;
};

class system_process_launcher final : public process_launcher {
public:
    status spawn(const std::string& program, const std::vector<std::string>& args) override;
};

// The running program's own file ("/proc/self/exe" resolved).
std::string current_program_path();

void register_process_restart(plugin_registry& registry, std::vector<std::string> original_args,
                              process_launcher& launcher, std::function<void()> quit);

}  // namespace zelmo::shell
