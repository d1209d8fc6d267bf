#pragma once
// For LLVMFuzzerInitialize: puts a default libFuzzer flag before the command line's own, so a flag given there
// still wins (libFuzzer reads the flags after this hook, the later one last).
#include <vector>

namespace zelmo::fuzz {

inline void default_flag(int* argc, char*** argv, char* flag) {
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}

}  // namespace zelmo::fuzz
