#include "base/runtime.h"

#include <algorithm>

namespace zelmo {

runtime::runtime(unsigned worker_threads, unsigned blocking_threads)
    : work_(io_.get_executor()), blocking_(std::max(1u, blocking_threads)) {
    if (worker_threads == 0) worker_threads = std::max(2u, std::thread::hardware_concurrency());
    workers_.reserve(worker_threads);
    for (unsigned i = 0; i < worker_threads; ++i) workers_.emplace_back([this] { io_.run(); });
}

runtime::~runtime() { stop(); }

void runtime::stop() {
    if (stopped_) return;
    stopped_ = true;
    work_.reset();
    io_.stop();
    for (auto& t : workers_)
        if (t.joinable()) t.join();
    blocking_.stop();
    blocking_.join();
}

}  // namespace zelmo
