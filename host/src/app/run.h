#pragma once
// Wires the host together and runs the event loop on the calling (main) thread until the program ends.
// Returns the process's exit status.
namespace zelmo {

int run(int argc, char** argv);

}  // namespace zelmo
