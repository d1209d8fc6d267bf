#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zelmo::window::test {

// A VNC server of its own for the viewer: Xvnc on a free loopback port without a password, its desktop painted
// one colour. Ends with the object.
class loopback_vnc_server {
public:
    loopback_vnc_server() {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
        probe.close();
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 3);
            const std::string rfbport = std::to_string(port);
            ::execlp("Xvnc", "Xvnc", "-displayfd", "3", "-rfbport", rfbport.c_str(), "-localhost", "-SecurityTypes",
                     "None", "-geometry", "800x500", "-depth", "24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(fds[1]);
        char buffer[16] = {};
        const auto got = ::read(fds[0], buffer, sizeof buffer - 1);
        ::close(fds[0]);
        if (got <= 0) throw std::runtime_error("Xvnc did not start");
        display = ":" + std::string(buffer, static_cast<std::size_t>(got)).substr(0, std::string(buffer).find('\n'));
        const std::string paint = "xsetroot -display " + display + " -solid '#1d6b46'";
        if (std::system(paint.c_str()) != 0) throw std::runtime_error(paint);
    }
    ~loopback_vnc_server() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::uint16_t port = 0;
    std::string display;

private:
    pid_t pid_ = -1;
};

}  // namespace zelmo::window::test
