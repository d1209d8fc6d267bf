#include "vnc/bridge_threads.h"

#include <algorithm>

namespace zelmo::vnc {

bridge_threads::bridge_threads(std::size_t count) {
    lanes_.resize(std::max<std::size_t>(1, count));
    for (auto& lane : lanes_) lane = std::make_unique<bridge_threads::lane>();
}

bridge_threads::~bridge_threads() { stop(); }

boost::asio::any_io_executor bridge_threads::next() {
    std::lock_guard lock(mutex_);
    auto& lane = *lanes_[next_];
    next_ = (next_ + 1) % lanes_.size();
    if (!stopped_ && !lane.thread.joinable()) lane.thread = std::thread([&io = lane.io] { io.run(); });
    return lane.io.get_executor();
}

void bridge_threads::stop() {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    for (auto& lane : lanes_) {
        lane->work.reset();
        lane->io.stop();
    }
    for (auto& lane : lanes_)
        if (lane->thread.joinable()) lane->thread.join();
}

}  // namespace zelmo::vnc
