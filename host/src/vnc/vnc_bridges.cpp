#include "vnc/vnc_bridges.h"

#include <iterator>

namespace zelmo::vnc {
namespace {

// Runs `body` with the registry's lock held; an exception leaves the registry broken for every later call.
template <class F>
status under_lock(std::mutex& mutex, bool& broken, std::string_view broken_text, F&& body) {
    std::lock_guard lock(mutex);
    if (broken) return fail(std::string(broken_text));
    try {
        return body();
    } catch (...) {
        broken = true;
        throw;
    }
}

}  // namespace

status vnc_bridges::add(const std::string& id, std::string owner_label, const std::function<bridge_task()>& start) {
    return under_lock(mutex_, broken_, open_failed_text, [&]() -> status {
        std::erase_if(sessions_, [](const auto& entry) { return entry.second.task.finished(); });
        if (sessions_.size() >= max_live_sessions) return fail(std::string(too_many_sessions_text));
        session fresh{std::move(owner_label), start()};
        auto [it, inserted] = sessions_.try_emplace(id, std::move(fresh));
        if (!inserted) {
            it->second.task.cancel();
            it->second = std::move(fresh);
        }
        return ok_v;
    });
}

status vnc_bridges::close_own(const std::string& id, const std::string& owner_label) {
    return under_lock(mutex_, broken_, close_failed_text, [&]() -> status {
        auto it = sessions_.find(id);
        if (it != sessions_.end() && it->second.owner_label == owner_label) {
            it->second.task.cancel();
            sessions_.erase(it);
        }
        return ok_v;
    });
}

}  // namespace zelmo::vnc
