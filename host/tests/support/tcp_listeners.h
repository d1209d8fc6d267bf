#pragma once
// TCP peers for probe tests, on whatever address the calling thread's network namespace owns:
// - open_listener accepts every connection, counts it and closes it;
// - silent_listener's accept queue is kept full, so Linux drops further SYNs and connects time out;
// - unused_port gives a port nothing listens on (connects are refused).
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace zelmo::test {

class open_listener {
public:
    explicit open_listener(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~open_listener();
    open_listener(const open_listener&) = delete;
    open_listener& operator=(const open_listener&) = delete;

    std::uint16_t port() const { return port_; }
    int accepted() const { return accepted_.load(); }
    // Bytes any accepted connection sent before it closed (probes send none).
    long bytes_received() const { return bytes_.load(); }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> accepted_{0};
    std::atomic<long> bytes_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class silent_listener {
public:
    explicit silent_listener(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~silent_listener();
    silent_listener(const silent_listener&) = delete;
    silent_listener& operator=(const silent_listener&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

std::uint16_t unused_port(const std::string& address = "127.0.0.1");

}  // namespace zelmo::test
