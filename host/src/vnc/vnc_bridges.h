#pragma once
// The registry of live VNC bridge sessions: managed state, created empty at start-up. Sessions are keyed by
// their id and remember the window that opened them; the bridge tasks themselves never touch the registry.
// It also owns the threads the sessions run on; stop() (or destruction) ends them, so the event sink the
// sessions report to must outlive that.
//
// World: any thread; the mutex is held only while the map is read or changed, never across a wait.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "vnc/bridge_task.h"
#include "vnc/bridge_threads.h"

namespace zelmo::vnc {

inline constexpr std::size_t max_live_sessions = 4;
inline constexpr std::string_view too_many_sessions_text = "For mange aktive VNC-økter.";
inline constexpr std::string_view open_failed_text = "Kunne ikke åpne VNC-økt.";
inline constexpr std::string_view close_failed_text = "Kunne ikke lukke VNC-økt.";

class vnc_bridges {
public:
    struct session {
        std::string owner_label;
        bridge_task task;
    };

    // Under one holding of the lock: drops the sessions whose task has finished, refuses when
    // max_live_sessions remain, else calls `start` and registers its task under `id` for `owner_label`
    // (a session it replaces is cancelled). `start` is not called when the open is refused.
    status add(const std::string& id, std::string owner_label, const std::function<bridge_task()>& start);

    // Removes and cancels session `id` when `owner_label` opened it; any other call changes nothing.
    status close_own(const std::string& id, const std::string& owner_label);

    // Where the next session runs: its listener and its task both belong on this executor.
    boost::asio::any_io_executor next_executor() { return threads_.next(); }

    // Ends every session where it waits (no event is sent) and joins the sessions' threads.
    void stop() { threads_.stop(); }

private:
    std::mutex mutex_;
    bool broken_ = false;  // guarded by mutex_: an operation ended abnormally while holding it
    std::unordered_map<std::string, session> sessions_;  // guarded by mutex_
    bridge_threads threads_{max_live_sessions};
};

}  // namespace zelmo::vnc
