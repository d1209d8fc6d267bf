#include "plc/read_lock.h"

namespace zelmo::plc {
namespace {

std::atomic<bool> plc_read_locked{false};

}  // namespace

plc_read_guard::~plc_read_guard() {
    if (held_) plc_read_locked.store(false, std::memory_order_release);
}

std::optional<plc_read_guard> try_lock_plc_read() {
    bool expected = false;
    if (!plc_read_locked.compare_exchange_strong(expected, true, std::memory_order_acquire)) return std::nullopt;
    return plc_read_guard();
}

}  // namespace zelmo::plc
