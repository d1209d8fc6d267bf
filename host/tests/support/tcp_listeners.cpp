#include "support/tcp_listeners.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace zelmo::test {
namespace {

sockaddr_in make_address(const std::string& address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) throw std::runtime_error("bad address " + address);
    return sa;
}

int bound_socket(const std::string& address, std::uint16_t port, std::uint16_t& chosen) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    auto sa = make_address(address, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        throw std::runtime_error("bind failed on " + address);
    }
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    chosen = ntohs(sa.sin_port);
    return fd;
}

}  // namespace

open_listener::open_listener(const std::string& address, std::uint16_t port) {
    fd_ = bound_socket(address, port, port_);
    listen(fd_, 64);
    thread_ = std::thread([this] {
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            ++accepted_;
            // Read until the peer closes; a probe closes at once without sending.
            char buf[256];
            pollfd q{c, POLLIN, 0};
            while (poll(&q, 1, 1000) > 0) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                bytes_ += n;
            }
            close(c);
        }
    });
}

open_listener::~open_listener() {
    stopping_ = true;
    thread_.join();
    close(fd_);
}

silent_listener::silent_listener(const std::string& address, std::uint16_t port) {
    fd_ = bound_socket(address, port, port_);
    // Backlog 0: the accept queue is full after one queued connection and Linux then drops new SYNs.
    listen(fd_, 0);
    auto sa = make_address(address, port_);
    for (int i = 0; i < 2; ++i) {
        int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        connect(c, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        fillers_.push_back(c);
    }
    // Let the first filler's handshake complete so the queue is full before anyone probes.
    pollfd p{fillers_[0], POLLOUT, 0};
    poll(&p, 1, 1000);
}

silent_listener::~silent_listener() {
    for (int c : fillers_) close(c);
    close(fd_);
}

std::uint16_t unused_port(const std::string& address) {
    std::uint16_t port = 0;
    int fd = bound_socket(address, 0, port);
    close(fd);  // bound but never listening: connects are refused
    return port;
}

}  // namespace zelmo::test
