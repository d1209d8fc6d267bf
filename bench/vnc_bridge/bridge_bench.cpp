// Throughput both ways and added latency of the VNC bridge against Debian's websockify, both relaying to the same
// loopback TCP peer, measured in one run and printed as ratios (ours / websockify). The HMI-to-viewer stream is
// also measured through a plain relay (one thread a direction, read() and write() of 64 KiB, raw TCP to a raw
// TCP client): the most a user-space relay on this machine moves, without any WebSocket framing. Then the frames
// per second of a real Xvnc's full-screen updates (1920 × 1080, raw) through ours, through websockify and directly.
// Beside each relay's HMI-to-viewer throughput stands the CPU time it spent per GiB relayed (ours: the driver's
// process; websockify: the process it forked for the connection; the plain relay: its pump thread), which shows
// what a relay costs also when the machine's other work, not the relay, sets the pace.
//
// Usage: vnc_bridge_bench DRIVER [MEBIBYTES] [ROUND_TRIPS] [FRAME_SECONDS]
//   DRIVER is the built vnc_bridge_driver; websockify and Xvnc must be on PATH.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr std::size_t chunk_bytes = 64 * 1024;
constexpr std::size_t event_bytes = 10;  // about one RFB pointer or key event

// A listener on a free loopback port that hands every connection to `handle` on a thread of its own; it stops
// accepting with the object.
class loopback_server {
public:
    explicit loopback_server(std::function<void(tcp::socket)> handle)
        : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)), handle_(std::move(handle)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                tcp::socket s(io_);
                beast::error_code ec;
                acceptor_.accept(s, ec);
                if (ec || stop_) continue;
                std::thread([this, s = std::move(s)]() mutable { handle_(std::move(s)); }).detach();
            }
        });
    }
    ~loopback_server() {
        stop_ = true;
        beast::error_code ignored;
        tcp::socket poke(io_);
        poke.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::function<void(tcp::socket)> handle_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The stand-in VNC server: a connection whose first byte is 'S' receives `stream_bytes` in writes of 64 KiB as
// fast as it reads (and stays open); one whose first byte is 'U' is read until `stream_bytes` more have come and
// then gets one byte back; any other connection echoes what it gets.
class peer {
public:
    explicit peer(std::size_t stream_bytes) : stream_bytes_(stream_bytes) {}
    std::uint16_t port() const { return server_.port(); }

private:
    void handle(tcp::socket s) {
        beast::error_code ec;
        s.set_option(tcp::no_delay(true), ec);
        std::vector<char> buffer(chunk_bytes, 'v');
        std::size_t n = s.read_some(asio::buffer(buffer), ec);
        if (ec) return;
        if (buffer[0] == 'U') {
            std::size_t got = n - 1;
            while (!ec && got < stream_bytes_) got += s.read_some(asio::buffer(buffer), ec);
            if (!ec) asio::write(s, asio::buffer("k", 1), ec);
            while (!ec) s.read_some(asio::buffer(buffer), ec);
            return;
        }
        if (buffer[0] == 'S') {
            for (std::size_t sent = 0; sent < stream_bytes_ && !ec; sent += chunk_bytes)
                asio::write(s, asio::buffer(buffer.data(), std::min(chunk_bytes, stream_bytes_ - sent)), ec);
            // Held open until the relay goes: websockify drops the bytes still in flight when its target closes.
            while (!ec) s.read_some(asio::buffer(buffer), ec);
            return;
        }
        while (!ec) {
            asio::write(s, asio::buffer(buffer.data(), n), ec);
            if (!ec) n = s.read_some(asio::buffer(buffer), ec);
        }
    }

    std::size_t stream_bytes_;
    loopback_server server_{[this](tcp::socket s) { handle(std::move(s)); }};
};

struct child {
    pid_t pid = -1;
    FILE* out = nullptr;
    int in = -1;  // held open: the driver ends when its input closes
};

child spawn(std::vector<std::string> args) {
    int fds[2], input[2];
    if (pipe(fds) != 0 || pipe(input) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(input[0], STDIN_FILENO);
        close(fds[0]);
        close(input[1]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the benchmark
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    close(input[0]);
    return {pid, fdopen(fds[0], "r"), input[1]};
}

void stop(child& c) {
    if (c.pid > 0) {
        kill(c.pid, SIGTERM);
        waitpid(c.pid, nullptr, 0);
    }
    if (c.out) fclose(c.out);
    if (c.in >= 0) close(c.in);
}

std::string read_line(FILE* f) {
    std::string line;
    for (int ch; (ch = fgetc(f)) != EOF && ch != '\n';) line.push_back(static_cast<char>(ch));
    return line;
}

struct ws_url {
    std::uint16_t port;
    std::string path;
};

ws_url parse(const std::string& url) {  // ws://127.0.0.1:PORT/PATH
    auto after_host = url.find(':', 5) + 1;
    auto slash = url.find('/', after_host);
    return {static_cast<std::uint16_t>(std::stoi(url.substr(after_host, slash - after_host))), url.substr(slash)};
}

std::unique_ptr<websocket::stream<tcp::socket>> connect(asio::io_context& io, const ws_url& url) {
    auto ws = std::make_unique<websocket::stream<tcp::socket>>(io);
    for (int attempt = 0;; ++attempt) {
        beast::error_code ec;
        ws->next_layer().connect({asio::ip::address_v4::loopback(), url.port}, ec);
        if (!ec) break;
        if (attempt > 100) throw beast::system_error(ec);
        ws->next_layer() = tcp::socket(io);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ws->next_layer().set_option(tcp::no_delay(true));
    ws->set_option(websocket::stream_base::decorator(
        [](websocket::request_type& r) { r.set(beast::http::field::sec_websocket_protocol, "binary"); }));
    ws->handshake("127.0.0.1:" + std::to_string(url.port), url.path);
    ws->binary(true);
    ws->read_message_max(64 * 1024 * 1024);
    return ws;
}

// CPU time (user and system) a process has spent so far, in seconds; 0 when it is gone.
double process_cpu_s(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto after_name = text.rfind(')');
    if (after_name == std::string::npos) return 0;
    std::istringstream fields(text.substr(after_name + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {  // utime and stime are fields 14 and 15
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The child a process forked last (websockify forks one for each connection).
pid_t newest_child(pid_t parent) {
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t pid = -1;
    for (pid_t next; in >> next;) pid = next;
    return pid;
}

// One stream through a relay: its throughput and the relay's CPU time while it ran.
struct stream_run {
    double mib_s = 0;
    double cpu_s = 0;
};

// `relay_cpu_s`: the relay's CPU time so far; asked once the stream flows and at its end.
stream_run throughput(const ws_url& url, std::size_t total, const std::function<double()>& relay_cpu_s) {
    asio::io_context io;
    auto ws = connect(io, url);
    ws->write(asio::buffer("S", 1));
    beast::flat_buffer buffer;
    std::size_t received = 0;
    std::optional<double> cpu_began;
    auto began = clock_type::now();
    while (received < total) {
        beast::error_code ec;
        received += ws->read(buffer, ec);
        if (ec)
            throw std::runtime_error("the stream ended after " + std::to_string(received) + " bytes: " + ec.message());
        buffer.consume(buffer.size());
        if (!cpu_began) cpu_began = relay_cpu_s();
    }
    double seconds = std::chrono::duration<double>(clock_type::now() - began).count();
    double cpu = relay_cpu_s() - cpu_began.value_or(0);
    beast::error_code ignored;
    ws->next_layer().close(ignored);
    return {static_cast<double>(received) / (1024.0 * 1024.0) / seconds, cpu};
}

// Viewer to HMI: `total` bytes in binary messages of 64 KiB, timed until the HMI side has them all (its one-byte
// answer has come back).
double upstream_mib_s(const ws_url& url, std::size_t total) {
    asio::io_context io;
    auto ws = connect(io, url);
    std::vector<char> chunk(chunk_bytes, 'u');
    chunk[0] = 'U';
    auto began = clock_type::now();
    ws->write(asio::buffer(chunk.data(), 1));
    chunk[0] = 'u';
    for (std::size_t sent = 0; sent < total; sent += chunk_bytes)
        ws->write(asio::buffer(chunk.data(), std::min(chunk_bytes, total - sent)));
    beast::flat_buffer answer;
    ws->read(answer);
    double seconds = std::chrono::duration<double>(clock_type::now() - began).count();
    beast::error_code ignored;
    ws->next_layer().close(ignored);
    return static_cast<double>(total) / (1024.0 * 1024.0) / seconds;
}

// HMI to viewer without WebSocket: raw TCP from `port` (the plain relay).
stream_run tcp_throughput(std::uint16_t port, std::size_t total, const std::function<double()>& relay_cpu_s) {
    asio::io_context io;
    tcp::socket s(io);
    s.connect({asio::ip::address_v4::loopback(), port});
    s.set_option(tcp::no_delay(true));
    asio::write(s, asio::buffer("S", 1));
    std::vector<char> buffer(chunk_bytes);
    std::size_t received = 0;
    std::optional<double> cpu_began;
    auto began = clock_type::now();
    while (received < total) {
        received += s.read_some(asio::buffer(buffer));
        if (!cpu_began) cpu_began = relay_cpu_s();
    }
    double seconds = std::chrono::duration<double>(clock_type::now() - began).count();
    return {static_cast<double>(received) / (1024.0 * 1024.0) / seconds, relay_cpu_s() - cpu_began.value_or(0)};
}

// The plain user-space relay: each accepted connection is joined to the target by two threads that read() up to
// 64 KiB and write() it all, one a direction.
class plain_relay {
public:
    explicit plain_relay(std::uint16_t target) : target_(target) {}
    std::uint16_t port() const { return server_.port(); }
    // CPU time so far of the target-to-viewer thread of the latest connection, while that connection lasts.
    double down_cpu_s() const {
        timespec spent{};
        if (clock_gettime(down_clock_.load(), &spent) != 0) return 0;
        return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
    }

private:
    void join(tcp::socket viewer) {
        beast::error_code ec;
        tcp::socket hmi(viewer.get_executor());
        hmi.connect({asio::ip::address_v4::loopback(), target_}, ec);
        if (ec) return;
        hmi.set_option(tcp::no_delay(true), ec);
        int a = viewer.release(), b = hmi.release();
        std::thread(pump, a, b).detach();
        clockid_t own = 0;
        if (pthread_getcpuclockid(pthread_self(), &own) == 0) down_clock_ = own;
        pump(b, a);
    }

    static void pump(int from, int to) {
        std::vector<char> buffer(chunk_bytes);
        for (;;) {
            ssize_t n = ::read(from, buffer.data(), buffer.size());
            if (n <= 0) break;
            for (ssize_t done = 0; done < n;) {
                ssize_t w = ::write(to, buffer.data() + done, std::size_t(n - done));
                if (w <= 0) return (void)::shutdown(from, SHUT_RDWR);
                done += w;
            }
        }
        ::shutdown(to, SHUT_RDWR);
    }

    std::uint16_t target_;
    std::atomic<clockid_t> down_clock_{CLOCK_THREAD_CPUTIME_ID};
    loopback_server server_{[this](tcp::socket viewer) { join(std::move(viewer)); }};
};

struct latency {
    double median_us, p99_us;
};

latency summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

latency ws_round_trips(const ws_url& url, int count) {
    asio::io_context io;
    auto ws = connect(io, url);
    std::string event(event_bytes, 'e');
    beast::flat_buffer buffer;
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        auto began = clock_type::now();
        ws->write(asio::buffer(event));
        std::size_t got = 0;
        while (got < event.size()) {
            beast::error_code ec;
            got += ws->read(buffer, ec);
            if (ec) throw std::runtime_error("round trip " + std::to_string(i) + " failed: " + ec.message());
            buffer.consume(buffer.size());
        }
        samples.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - began).count());
    }
    beast::error_code ignored;
    ws->next_layer().close(ignored);
    return summarise(samples);
}

latency tcp_round_trips(std::uint16_t port, int count) {
    asio::io_context io;
    tcp::socket s(io);
    s.connect({asio::ip::address_v4::loopback(), port});
    s.set_option(tcp::no_delay(true));
    std::string event(event_bytes, 'e');
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        auto began = clock_type::now();
        asio::write(s, asio::buffer(event));
        asio::read(s, asio::buffer(event));
        samples.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - began).count());
    }
    return summarise(samples);
}

// Runs one measurement; a failure names the relay and the measurement it broke.
template <class F>
auto measure(const std::string& what, F run) {
    try {
        return run();
    } catch (const std::exception& e) {
        throw std::runtime_error(what + ": " + e.what());
    }
}

std::uint16_t free_port() {
    asio::io_context io;
    tcp::acceptor a(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    return a.local_endpoint().port();
}

// A byte stream to a VNC server: a plain TCP socket, or binary WebSocket messages through a relay.
class rfb_stream {
public:
    virtual ~rfb_stream() = default;
    virtual void write(const void* data, std::size_t size) = 0;
    void read_exact(void* out, std::size_t size) {
        auto* p = static_cast<char*>(out);
        while (size > 0) {
            if (pending_.size() == 0) fill(pending_);
            std::size_t n = std::min(size, pending_.size());
            if (p) std::memcpy(p, pending_.data().data(), n);
            if (p) p += n;
            pending_.consume(n);
            size -= n;
        }
    }
    void skip(std::size_t size) { read_exact(nullptr, size); }

protected:
    virtual void fill(beast::flat_buffer& into) = 0;

private:
    beast::flat_buffer pending_;
};

class tcp_rfb_stream final : public rfb_stream {
public:
    tcp_rfb_stream(asio::io_context& io, std::uint16_t port) : socket_(io) {
        socket_.connect({asio::ip::address_v4::loopback(), port});
        socket_.set_option(tcp::no_delay(true));
    }
    void write(const void* data, std::size_t size) override { asio::write(socket_, asio::buffer(data, size)); }

protected:
    void fill(beast::flat_buffer& into) override {
        auto room = into.prepare(chunk_bytes);
        into.commit(socket_.read_some(room));
    }

private:
    tcp::socket socket_;
};

class ws_rfb_stream final : public rfb_stream {
public:
    ws_rfb_stream(asio::io_context& io, const ws_url& url) : ws_(connect(io, url)) {}
    void write(const void* data, std::size_t size) override { ws_->write(asio::buffer(data, size)); }

protected:
    void fill(beast::flat_buffer& into) override { ws_->read(into); }

private:
    std::unique_ptr<websocket::stream<tcp::socket>> ws_;
};

std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// An RFB 3.8 viewer without security that asks for the whole screen again each time a full-screen raw update
// has arrived; full-screen updates per second over `seconds`.
double rfb_frames_per_second(rfb_stream& s, double seconds) {
    char version[12];
    s.read_exact(version, 12);
    s.write("RFB 003.008\n", 12);
    unsigned char count = 0;
    s.read_exact(&count, 1);
    if (count == 0) throw std::runtime_error("the server refused the connection");
    std::vector<unsigned char> types(count);
    s.read_exact(types.data(), count);
    if (std::find(types.begin(), types.end(), 1) == types.end()) throw std::runtime_error("no security type None");
    const unsigned char none = 1, shared = 1;
    s.write(&none, 1);
    unsigned char word[4];
    s.read_exact(word, 4);
    if (be32(word) != 0) throw std::runtime_error("security handshake failed");
    s.write(&shared, 1);
    unsigned char init[24];
    s.read_exact(init, 24);
    const std::uint16_t width = be16(init), height = be16(init + 2);
    const std::size_t bytes_per_pixel = init[4] / 8;
    s.skip(be32(init + 20));                                     // the desktop's name
    const unsigned char encodings[] = {2, 0, 0, 1, 0, 0, 0, 0};  // SetEncodings: Raw only
    s.write(encodings, sizeof encodings);
    const unsigned char request[] = {3,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     static_cast<unsigned char>(width >> 8),
                                     static_cast<unsigned char>(width),
                                     static_cast<unsigned char>(height >> 8),
                                     static_cast<unsigned char>(height)};
    int frames = 0;
    const auto began = clock_type::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        s.write(request, sizeof request);  // not incremental: the whole screen, changed or not
        std::size_t pixels = 0;
        while (pixels < std::size_t{width} * height) {
            unsigned char type = 0;
            s.read_exact(&type, 1);
            if (type == 2) continue;  // bell
            if (type == 3) {          // cut text
                unsigned char head[7];
                s.read_exact(head, 7);
                s.skip(be32(head + 3));
                continue;
            }
            if (type != 0) throw std::runtime_error("unexpected server message " + std::to_string(type));
            unsigned char head[3];
            s.read_exact(head, 3);
            for (std::uint16_t r = be16(head + 1); r > 0; --r) {
                unsigned char rect[12];
                s.read_exact(rect, 12);
                if (be32(rect + 8) != 0) throw std::runtime_error("a rectangle that is not raw");
                const std::size_t area = std::size_t{be16(rect + 4)} * be16(rect + 6);
                s.skip(area * bytes_per_pixel);
                pixels += area;
            }
        }
        ++frames;
        elapsed = std::chrono::duration<double>(clock_type::now() - began).count();
    }
    return frames / elapsed;
}

// Xvnc on a free loopback port, 1920 × 1080, no password; ends with the object.
class xvnc_server {
public:
    xvnc_server() : port(free_port()) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            int quiet = ::open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string rfbport = std::to_string(port);
            execlp("Xvnc", "Xvnc", "-displayfd", "3", "-rfbport", rfbport.c_str(), "-localhost", "-SecurityTypes",
                   "None", "-geometry", "1920x1080", "-depth", "24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char display[16];
        bool started = read(fds[0], display, sizeof display) > 0;
        close(fds[0]);
        if (!started) throw std::runtime_error("Xvnc did not start");
    }
    ~xvnc_server() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::uint16_t port;

private:
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: vnc_bridge_bench DRIVER [MEBIBYTES] [ROUND_TRIPS] [FRAME_SECONDS]\n";
        return 2;
    }
    std::size_t total = (argc > 2 ? std::stoul(argv[2]) : 512) * 1024 * 1024;
    int trips = argc > 3 ? std::stoi(argv[3]) : 5000;
    double frame_seconds = argc > 4 ? std::stod(argv[4]) : 5;
    peer hmi(total);
    auto target = std::to_string(hmi.port());

    // Ours: one single-use bridge per measurement, each opened just before it by a driver of its own through the
    // command body (a bridge waits only so long for its viewer).
    auto url_of = [](const std::string& line) {
        auto start = line.find("\"url\":\"");
        if (start == std::string::npos) throw std::runtime_error("the driver answered: " + line);
        start += 7;
        return parse(line.substr(start, line.find('"', start) - start));
    };
    std::vector<child> drivers;
    auto open_ours = [&](const std::string& port) {
        drivers.push_back(spawn({argv[1], "127.0.0.1", port}));
        return url_of(read_line(drivers.back().out));
    };
    plain_relay plain(hmi.port());

    auto ws_port = free_port();
    child peer_websockify = spawn({"websockify", "127.0.0.1:" + std::to_string(ws_port), "127.0.0.1:" + target});
    ws_url theirs{ws_port, "/"};

    // The direct baseline is taken around each relay's run; the lowest figures stand for the loopback itself.
    auto direct = tcp_round_trips(hmi.port(), trips);
    auto lower = [&](latency l) {
        direct = {std::min(direct.median_us, l.median_us), std::min(direct.p99_us, l.p99_us)};
    };
    constexpr int turns = 2;
    // Each stream is measured `turns` times, the relays one after the other; the best figure of each stands. The
    // CPU time per GiB is that of all turns together.
    double ours_mib = 0, theirs_mib = 0, plain_mib = 0, ours_up = 0, theirs_up = 0;
    double ours_cpu = 0, theirs_cpu = 0, plain_cpu = 0;
    auto best = [](double& figure, double measured) { figure = std::max(figure, measured); };
    auto add = [&](double& figure, double& cpu, stream_run run) {
        best(figure, run.mib_s);
        cpu += run.cpu_s;
    };
    for (int turn = 0; turn < turns; ++turn) {
        add(plain_mib, plain_cpu, measure("plain relay, throughput", [&] {
                return tcp_throughput(plain.port(), total, [&] { return plain.down_cpu_s(); });
            }));
        add(ours_mib, ours_cpu, measure("ours, throughput", [&] {
                auto url = open_ours(target);
                return throughput(url, total, [pid = drivers.back().pid] { return process_cpu_s(pid); });
            }));
        add(theirs_mib, theirs_cpu, measure("websockify, throughput", [&] {
                return throughput(theirs, total, [&] { return process_cpu_s(newest_child(peer_websockify.pid)); });
            }));
        best(ours_up, measure("ours, upstream", [&] { return upstream_mib_s(open_ours(target), total); }));
        best(theirs_up, measure("websockify, upstream", [&] { return upstream_mib_s(theirs, total); }));
    }
    auto ours_rtt = measure("ours, round trips", [&] { return ws_round_trips(open_ours(target), trips); });
    lower(tcp_round_trips(hmi.port(), trips));
    auto theirs_rtt = measure("websockify, round trips", [&] { return ws_round_trips(theirs, trips); });
    lower(tcp_round_trips(hmi.port(), trips));
    for (auto& d : drivers) stop(d);
    drivers.clear();
    stop(peer_websockify);

    auto added = [&](const latency& l) { return latency{l.median_us - direct.median_us, l.p99_us - direct.p99_us}; };
    auto ours_added = added(ours_rtt), theirs_added = added(theirs_rtt);
    std::printf("VNC bridge vs websockify, loopback, %zu MiB stream, %d round trips of %zu bytes\n", total >> 20, trips,
                event_bytes);
    std::printf(
        "  HMI to viewer        ours %9.1f MiB/s   websockify %9.1f MiB/s   ratio %.2fx (plain relay %.1f MiB/s, "
        "ours/plain %.2fx)\n",
        ours_mib, theirs_mib, ours_mib / theirs_mib, plain_mib, ours_mib / plain_mib);
    const double gib_streamed = static_cast<double>(turns) * static_cast<double>(total) / (1024.0 * 1024.0 * 1024.0);
    auto per_gib_ms = [&](double cpu_s) { return cpu_s * 1000.0 / gib_streamed; };
    std::printf(
        "  relay CPU per GiB    ours %9.0f ms      websockify %9.0f ms      ratio %.2fx (plain relay %.0f ms, "
        "ours/plain %.2fx)\n",
        per_gib_ms(ours_cpu), per_gib_ms(theirs_cpu), ours_cpu / theirs_cpu, per_gib_ms(plain_cpu),
        ours_cpu / plain_cpu);
    std::printf("  viewer to HMI        ours %9.1f MiB/s   websockify %9.1f MiB/s   ratio %.2fx\n", ours_up, theirs_up,
                ours_up / theirs_up);
    std::printf("  round trip median    ours %9.1f us      websockify %9.1f us      ratio %.2fx (direct TCP %.1f us)\n",
                ours_rtt.median_us, theirs_rtt.median_us, ours_rtt.median_us / theirs_rtt.median_us, direct.median_us);
    std::printf("  added latency median ours %9.1f us      websockify %9.1f us      ratio %.2fx\n",
                ours_added.median_us, theirs_added.median_us, ours_added.median_us / theirs_added.median_us);
    std::printf("  added latency p99    ours %9.1f us      websockify %9.1f us      ratio %.2fx\n", ours_added.p99_us,
                theirs_added.p99_us, ours_added.p99_us / theirs_added.p99_us);

    // A real VNC server's full-screen updates: the relays against each other and against no relay at all.
    xvnc_server xvnc;
    auto xvnc_target = std::to_string(xvnc.port);
    auto frames_ws_port = free_port();
    child frames_websockify =
        spawn({"websockify", "127.0.0.1:" + std::to_string(frames_ws_port), "127.0.0.1:" + xvnc_target});
    asio::io_context io;
    double direct_fps = measure("direct, Xvnc frames", [&] {
        tcp_rfb_stream s(io, xvnc.port);
        return rfb_frames_per_second(s, frame_seconds);
    });
    double ours_fps = measure("ours, Xvnc frames", [&] {
        ws_rfb_stream s(io, open_ours(xvnc_target));
        return rfb_frames_per_second(s, frame_seconds);
    });
    double theirs_fps = measure("websockify, Xvnc frames", [&] {
        ws_rfb_stream s(io, ws_url{frames_ws_port, "/"});
        return rfb_frames_per_second(s, frame_seconds);
    });
    for (auto& d : drivers) stop(d);
    drivers.clear();
    stop(frames_websockify);
    std::printf("Xvnc 1920x1080, full-screen raw updates, %.0f s each\n", frame_seconds);
    std::printf(
        "  frames per second    ours %9.1f         websockify %9.1f         ratio %.2fx (direct %.1f, ours/direct "
        "%.2fx)\n",
        ours_fps, theirs_fps, ours_fps / theirs_fps, direct_fps, ours_fps / direct_fps);
    return 0;
}
