#include "shell/services/process_restart.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>

#include "base/child_spawn.h"

extern char** environ;

namespace zelmo::shell {

std::string current_program_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/proc/self/exe") : p.string();
}

status system_process_launcher::spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> owned{program};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, child_spawn_attributes().get(), argv.data(), environ);
    if (rc != 0) return fail("Kunne ikke starte programmet på nytt: " + std::string(std::strerror(rc)));
    return ok_v;  // the new process outlives this one; nobody waits for it
}

void register_process_restart(plugin_registry& registry, std::vector<std::string> original_args,
                              process_launcher& launcher, std::function<void()> quit) {
    registry.add("plugin:process|restart",
                 [args = std::move(original_args), &launcher, quit = std::move(quit)](invoke_request& r) {
                     auto started = launcher.spawn(current_program_path(), args);
                     if (!started) return r.reply(fail(started.error_message()));
                     r.reply(nlohmann::ordered_json(nullptr));
                     quit();
                 });
}

}  // namespace zelmo::shell
