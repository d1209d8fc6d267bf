#pragma once
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace zelmo::window::test {

using namespace std::chrono_literals;

// The company service's assistant as the page's build expects it (127.0.0.1:18500): an empty history, and one
// answer streamed as chunked newline-delimited JSON in timed pieces, "ø" cut between two of them. Runs only
// inside a private test network (ctest's window.assistant), where that port is ours.
class fake_assistant_service {
public:
    fake_assistant_service() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 18500}) {
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~fake_assistant_service() {
        io_.stop();
        thread_.join();
        for (auto& worker : workers_) worker.join();
    }
    std::atomic<int> questions{0};

private:
    void accept() {
        acceptor_.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
            if (ec) return;
            workers_.emplace_back(&fake_assistant_service::serve, this, std::move(socket));
            accept();
        });
    }

    static void send(boost::asio::ip::tcp::socket& socket, const std::string& bytes) {
        boost::system::error_code ec;
        boost::asio::write(socket, boost::asio::buffer(bytes), ec);
    }

    static std::string chunk(const std::string& piece) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        return size + piece + "\r\n";
    }

    void serve(boost::asio::ip::tcp::socket socket) {
        timeval limit{2, 0};  // a connection opened ahead of use and never used ends here
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        boost::asio::streambuf in;
        boost::system::error_code ec;
        boost::asio::read_until(socket, in, "\r\n\r\n", ec);
        if (ec) return;
        std::string head(boost::asio::buffers_begin(in.data()), boost::asio::buffers_end(in.data()));
        const std::string method = head.substr(0, head.find(' '));
        const auto path_start = head.find(' ') + 1;
        const std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
        const std::string cors =
            "Access-Control-Allow-Origin: zelmo://localhost\r\nVary: Origin\r\nConnection: close\r\n";
        if (method == "OPTIONS") {
            send(socket, "HTTP/1.1 204 No Content\r\n" + cors +
                             "Access-Control-Allow-Methods: GET, POST\r\n"
                             "Access-Control-Allow-Headers: Authorization, Content-Type, Accept\r\n\r\n");
            return;
        }
        auto json_reply = [&](int status, const std::string& body) {
            send(socket, "HTTP/1.1 " + std::to_string(status) + " X\r\n" + cors +
                             "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body);
        };
        if (method == "GET" && path == "/api/v3/ai/conversations")
            return json_reply(200, R"({"success":true,"data":[]})");
        if (method != "POST" || path != "/api/v3/ai/chat")
            return json_reply(404, R"({"success":false,"message":"Fant ikke ressursen."})");
        ++questions;
        send(socket,
             "HTTP/1.1 200 OK\r\n" + cors + "Content-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string split = R"J({"type":"delta","delta":" fra Blø)J";  // ends inside "ø" (0xC3 0xB8)
        const std::vector<std::string> pieces = {
            R"J({"type":"start","conversation_id":5})J"
            "\n"
            R"J({"type":"delta","delta":"**Hei**"})J"
            "\n",
            split.substr(0, split.size() - 1),
            split.substr(split.size() - 1) + "\"}\n",
            R"J({"type":"delta","delta":" [svar](http://127.0.0.1:9/svar)"})J"
            "\n",
            R"J({"type":"done","conversation_id":5,"message":{"id":9,"content":"**Hei** fra Blø: [svar](http://127.0.0.1:9/svar)","sources":[]}})J"
            "\n",
        };
        for (const auto& piece : pieces) {
            send(socket, chunk(piece));
            std::this_thread::sleep_for(400ms);
        }
        send(socket, "0\r\n\r\n");
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
    std::vector<std::thread> workers_;
};

}  // namespace zelmo::window::test
