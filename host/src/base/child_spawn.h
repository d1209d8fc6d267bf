#pragma once
// Attributes for every child process the program starts: default signal handling and an empty signal mask.
// Libraries in this process ignore SIGPIPE (the D-Bus client does), and an ignored signal stays ignored across
// exec; without this a child such as `yes | head` would see write errors instead of ending quietly.
#include <signal.h>
#include <spawn.h>

namespace zelmo {

class child_spawn_attributes {
public:
    explicit child_spawn_attributes(short extra_flags = 0) {
        posix_spawnattr_init(&attr_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setflags(&attr_,
                                 static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags));
    }
    ~child_spawn_attributes() { posix_spawnattr_destroy(&attr_); }
    child_spawn_attributes(const child_spawn_attributes&) = delete;
    child_spawn_attributes& operator=(const child_spawn_attributes&) = delete;

    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

}  // namespace zelmo
