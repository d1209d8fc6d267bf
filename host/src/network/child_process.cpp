#include "network/child_process.h"

#include "app/child_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace zelmo::network {
namespace {

std::string system_text(int err) { return std::system_category().message(err); }

std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        auto name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra)
            if (x.substr(0, x.find('=')) == name) replaced = true;
        if (!replaced) env.push_back(std::move(entry));
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> c_strings(std::vector<std::string>& items) {
    std::vector<char*> out;
    for (auto& s : items) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

result<child_exit> run_child(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& extra_env) {
    int out_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return fail(system_text(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    // Standard error is never read; sending it to /dev/null keeps a chatty child from blocking on a full pipe.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    auto argv = c_strings(argv_text);
    auto env_text = merged_environment(extra_env);
    auto envp = c_strings(env_text);

    pid_t pid = 0;
    int spawn_error = posix_spawnp(&pid, program.c_str(), &actions, child_spawn_attributes().get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    if (spawn_error != 0) {
        close(out_pipe[0]);
        return fail(system_text(spawn_error));
    }

    child_exit done;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
        if (n > 0) {
            done.output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(out_pipe[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(system_text(errno));
    }
    done.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return done;
}

}  // namespace zelmo::network
