#pragma once
// Runs a program as a child process with an argument vector (never through a shell), standard input empty,
// and both output streams captured at once. Blocking: call it from the runtime's blocking pool.
//
// World: any thread; no shared state. Descriptors are opened close-on-exec, so children started at the same
// time from other threads never inherit each other's pipes.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelmo::network {

struct process_output {
    int exit_code = 0;  // 128 + the signal number when the child was killed by a signal
    std::string out;
    std::string err;
};

// `program` without a "/" is looked up on PATH. `extra_env` entries ("NAME=value") replace or add to the inherited
// environment. Fails with the system's description of why the child could not be started or waited for.
result<process_output> run_process(const std::string& program, const std::vector<std::string>& args,
                                   const std::vector<std::string>& extra_env = {});

// The listing's and the helper's calling convention: exit 0 answers standard output, anything else fails with
// standard error; either stream is repaired to UTF-8 and trimmed first. An empty standard error gives an
// empty error text.
result<std::string> run_for_output(const std::string& program, const std::vector<std::string>& args);

}  // namespace zelmo::network
