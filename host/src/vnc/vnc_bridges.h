#pragma once
// The registry of live VNC bridge sessions: managed state, created empty at start-up.
//
// World: any thread; the mutex is held only while the map is read or changed.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zelmo::vnc {

struct bridge_session;

class vnc_bridges {
public:
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<bridge_session>> sessions;  // guarded by mutex
};

}  // namespace zelmo::vnc
