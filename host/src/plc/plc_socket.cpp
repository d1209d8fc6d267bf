#include "plc/plc_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace zelmo::plc {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;

const char* const timeout_text = "PLC-en svarte ikke innen tidsfristen.";

// A socket time-out of zero means "wait for ever", so the shortest time-out set is one microsecond.
bool set_timeout(int fd, int option, plc_clock::duration left) {
    auto us = duration_cast<microseconds>(left).count();
    if (us < 1) us = 1;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(us / 1'000'000);
    tv.tv_usec = static_cast<suseconds_t>(us % 1'000'000);
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// Waits for a non-blocking connect to finish; answers 0 or the errno of the failure.
int finish_connect(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = plc_clock::now() + timeout;
    for (;;) {
        const auto left = duration_cast<std::chrono::milliseconds>(deadline - plc_clock::now()).count();
        if (left <= 0) return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ETIMEDOUT;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
        return err;
    }
}

}  // namespace

std::string describe_plc_io_error(int os_error) {
    switch (os_error) {
    case ECONNREFUSED: return "EtherNet/IP-forbindelsen ble avvist. Kontroller TCP-port 44818 og PLC-oppsettet.";
    case ETIMEDOUT:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return timeout_text;
    default: return "Nettverksfeil mot PLC: " + std::system_category().message(os_error);
    }
}

result<plc_socket> plc_socket::connect(const ipv4_octets& address, std::uint16_t port,
                                       std::chrono::milliseconds timeout) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return fail(describe_plc_io_error(errno));
    plc_socket sock(fd);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    std::memcpy(&peer.sin_addr, address.data(), 4);
    int err = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        err = errno == EINPROGRESS ? finish_connect(fd, timeout) : errno;
    }
    if (err != 0) return fail(describe_plc_io_error(err));

    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(describe_plc_io_error(errno));
    return sock;
}

plc_socket::plc_socket(plc_socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

plc_socket& plc_socket::operator=(plc_socket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

plc_socket::~plc_socket() {
    if (fd_ >= 0) ::close(fd_);
}

status plc_socket::write_all(std::span<const std::uint8_t> data, plc_clock::duration timeout) {
    if (!set_timeout(fd_, SO_SNDTIMEO, timeout)) return fail(describe_plc_io_error(errno));
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL: a PLC that dropped the connection gives EPIPE here instead of killing the process.
        const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(describe_plc_io_error(errno));
        if (n == 0) return fail(describe_plc_io_error(EIO));
        sent += static_cast<std::size_t>(n);
    }
    return ok_v;
}

status plc_socket::read_exact_before(std::span<std::uint8_t> out, plc_clock::time_point deadline) {
    std::size_t got = 0;
    while (got < out.size()) {
        const auto left = deadline - plc_clock::now();
        if (left <= plc_clock::duration::zero()) return fail(timeout_text);
        if (!set_timeout(fd_, SO_RCVTIMEO, left)) return fail(describe_plc_io_error(errno));
        const ssize_t n = ::recv(fd_, out.data() + got, out.size() - got, 0);
        if (n < 0) return fail(describe_plc_io_error(errno));
        if (n == 0) return fail("PLC-en lukket forbindelsen.");
        got += static_cast<std::size_t>(n);
    }
    return ok_v;
}

}  // namespace zelmo::plc
