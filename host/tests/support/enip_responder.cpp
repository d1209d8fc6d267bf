#include "support/enip_responder.h"

#include "support/test_time.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

namespace zelmo::test {
namespace {

void put(byte_string& out, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t get(const std::uint8_t* p, int size) {
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Reads exactly n bytes while watching `stopping`; false on EOF, error or stop.
bool read_exact(int fd, std::uint8_t* out, std::size_t n, const std::function<bool()>& stopping) {
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 50);
        if (stopping()) return false;
        if (r <= 0) continue;
        const ssize_t k = ::recv(fd, out + got, n - got, 0);
        if (k <= 0) return false;
        got += static_cast<std::size_t>(k);
    }
    return true;
}

void write_all(int fd, const byte_string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t k = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (k <= 0) return;
        sent += static_cast<std::size_t>(k);
    }
}

// The variable named by the request path of a Read Tag request inside SendRRData data.
std::string symbol_of(const byte_string& data) {
    if (data.size() < 18) return {};
    const std::size_t request = 16;
    const std::size_t path_bytes = 2 * std::size_t{data[request + 1]};
    std::size_t at = request + 2;
    const std::size_t end = std::min(data.size(), at + path_bytes);
    std::string name;
    while (at + 2 <= end) {
        if (data[at] == 0x91) {
            const std::size_t n = data[at + 1];
            if (at + 2 + n > end) break;
            if (!name.empty()) name += '.';
            name.append(reinterpret_cast<const char*>(&data[at + 2]), n);
            at += 2 + n + (n % 2);
        } else if (data[at] == 0x2A && at + 6 <= end) {
            name += "[" + std::to_string(get(&data[at + 2], 4)) + "]";
            at += 6;
        } else {
            break;
        }
    }
    return name;
}

// An orderly close (FIN) as a PLC gives it; then waits for the client to go, reading whatever it still sends.
void close_orderly(int fd, const std::function<bool()>& stopping) {
    ::shutdown(fd, SHUT_WR);
    std::uint8_t sink[256];
    while (!stopping()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
    }
}

}  // namespace

byte_string cip_value(std::uint8_t type_code, const byte_string& value) {
    byte_string out{0xCC, 0x00, 0x00, 0x00, type_code, 0x00};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

byte_string cip_status(std::uint8_t general_status, const byte_string& additional) {
    byte_string out{0xCC, 0x00, general_status, static_cast<std::uint8_t>(additional.size() / 2)};
    out.insert(out.end(), additional.begin(), additional.end());
    return out;
}

byte_string rr_reply_data(const byte_string& cip_reply) {
    byte_string out;
    put(out, 0, 4);
    put(out, 0, 2);
    put(out, 2, 2);
    put(out, 0x0000, 2);
    put(out, 0, 2);
    put(out, 0x00B2, 2);
    put(out, cip_reply.size(), 2);
    out.insert(out.end(), cip_reply.begin(), cip_reply.end());
    return out;
}

enip_responder::enip_responder(const std::string& address, std::uint16_t port) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) throw std::runtime_error("bad address");
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 8) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("enip_responder: cannot listen on " + address);
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

enip_responder::~enip_responder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
    ::close(listen_fd_);
}

void enip_responder::set_variable(const std::string& symbol, byte_string cip_reply) {
    std::lock_guard lock(mutex_);
    variables_[symbol] = std::move(cip_reply);
}

void enip_responder::set_register_plan(enip_reply_plan plan) {
    std::lock_guard lock(mutex_);
    register_plan_ = std::move(plan);
}

void enip_responder::set_read_plan(std::function<enip_reply_plan(std::size_t)> plan) {
    std::lock_guard lock(mutex_);
    read_plan_ = std::move(plan);
}

void enip_responder::set_symbol_plan(std::function<enip_reply_plan(const std::string&)> plan) {
    std::lock_guard lock(mutex_);
    symbol_plan_ = std::move(plan);
}

std::vector<enip_frame> enip_responder::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

void enip_responder::set_frame_record(bool on) {
    std::lock_guard lock(mutex_);
    record_frames_ = on;
}

bool enip_responder::wait_for_disconnect(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, scaled(timeout), [&] { return disconnects_ > 0; });
}

enip_reply_plan enip_responder::plan_for(const enip_frame& frame, std::size_t read_index) {
    std::lock_guard lock(mutex_);
    if (frame.command == 0x65) {
        auto plan = register_plan_;
        if (!plan.data) plan.data = byte_string{0x01, 0x00, 0x00, 0x00};
        return plan;
    }
    auto plan = read_plan_ ? read_plan_(read_index) : symbol_plan_ ? symbol_plan_(frame.symbol) : enip_reply_plan{};
    if (!plan.data) {
        auto found = variables_.find(frame.symbol);
        plan.data = rr_reply_data(found != variables_.end() ? found->second : cip_status(0x05, {0x00, 0x00}));
    }
    return plan;
}

void enip_responder::serve() {
    auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    while (!stopping()) {
        pollfd p{listen_fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve_connection(fd);
        ::close(fd);
        std::lock_guard lock(mutex_);
        ++disconnects_;
        changed_.notify_all();
    }
}

void enip_responder::serve_connection(int fd) {
    auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    std::size_t reads = 0;
    for (;;) {
        std::uint8_t header[24];
        if (!read_exact(fd, header, sizeof header, stopping)) return;
        enip_frame frame;
        frame.command = static_cast<std::uint16_t>(get(header, 2));
        frame.session = static_cast<std::uint32_t>(get(header + 4, 4));
        frame.status = static_cast<std::uint32_t>(get(header + 8, 4));
        frame.context = get(header + 12, 8);
        frame.data.resize(get(header + 2, 2));
        if (!frame.data.empty() && !read_exact(fd, frame.data.data(), frame.data.size(), stopping)) return;
        if (frame.command == 0x6F) frame.symbol = symbol_of(frame.data);
        {
            std::lock_guard lock(mutex_);
            if (record_frames_) frames_.push_back(frame);
        }
        if (frame.command != 0x65 && frame.command != 0x6F) continue;  // UnRegisterSession gets no reply

        const auto plan = plan_for(frame, frame.command == 0x6F ? reads++ : 0);
        if (plan.delay.count() > 0) std::this_thread::sleep_for(plan.delay);
        if (plan.what == enip_reply_plan::action::silence) continue;
        if (plan.what == enip_reply_plan::action::close) return close_orderly(fd, stopping);
        byte_string reply;
        put(reply, frame.command, 2);
        put(reply, plan.length.value_or(static_cast<std::uint16_t>(plan.data->size())), 2);
        put(reply, plan.session.value_or(default_session), 4);
        put(reply, plan.status.value_or(0), 4);
        put(reply, plan.context.value_or(frame.context), 8);
        put(reply, 0, 4);
        reply.insert(reply.end(), plan.data->begin(), plan.data->end());
        write_all(fd, reply);
        if (plan.what == enip_reply_plan::action::reply_then_close) return close_orderly(fd, stopping);
    }
}

}  // namespace zelmo::test
