#pragma once
// Runs a program with separate arguments (never through a shell), no standard input and its standard output
// captured, and waits for it to exit.
//
// World: blocking; any thread. Pipes are close-on-exec, so children started at the same time from other
// threads never inherit each other's ends.
#include <string>
#include <vector>

#include "app/result.h"

namespace zelmo::network {

struct child_exit {
    int exit_code = -1;  // -1 when the child ended by a signal
    std::string output;  // its standard output, all of it
};

// `program` is looked up on PATH when it has no slash. `extra_env` entries ("NAME=value") replace or add to
// the inherited environment. Fails with the operating system's text when the child cannot be started or waited for.
result<child_exit> run_child(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& extra_env = {});

}  // namespace zelmo::network
