#pragma once
// The process-wide PLC read lock: one PLC read at a time in the whole process. It guards no data; it is only
// ever tried, never waited for. Any thread may try it; the guard releases it when it goes out of scope, on every
// way out of the read (an exception included), so no failure can leave it held.
#include <atomic>
#include <optional>
#include <utility>

namespace zelmo::plc {

class plc_read_guard {
public:
    plc_read_guard(plc_read_guard&& other) noexcept : held_(std::exchange(other.held_, false)) {}
    plc_read_guard(const plc_read_guard&) = delete;
    plc_read_guard& operator=(const plc_read_guard&) = delete;
    plc_read_guard& operator=(plc_read_guard&&) = delete;
    ~plc_read_guard();

private:
    friend std::optional<plc_read_guard> try_lock_plc_read();
    plc_read_guard() : held_(true) {}
    bool held_;
};

// The guard when no other read holds the lock, else nothing.
std::optional<plc_read_guard> try_lock_plc_read();

}  // namespace zelmo::plc
