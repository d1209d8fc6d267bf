#include "shell/serve_transport.h"

#include <gtest/gtest.h>

#include <random>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "shell/app_config.h"
#include "shell/core_services.h"
#include "shell/seam_wire.h"
#include "support/fixture_table.h"
#include "support/loopback_client.h"
#include "support/test_time.h"

namespace zelmo::shell {
namespace {

using json = nlohmann::ordered_json;
using tcp = boost::asio::ip::tcp;

// The whole reply to one hand-written request, read until the server ends the connection.
std::string raw_reply(std::uint16_t port, const std::string& request) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    const timeval limit{60, 0};  // a server that never ends the connection fails the test, not hangs it
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    boost::asio::write(socket, boost::asio::buffer(request));
    std::string reply;
    boost::system::error_code ec;
    boost::asio::read(socket, boost::asio::dynamic_buffer(reply), ec);
    return reply;
}

// This process's resident memory in MB: "VmRSS" now, "VmHWM" at its highest since reset_peak_memory().
double memory_mb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stod(line.substr(field.size() + 1)) / 1024;
    ADD_FAILURE() << "no " << field << " in /proc/self/status";
    return 0;
}
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The status code of the reply to one hand-written request.
int raw_status(std::uint16_t port, const std::string& request) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    boost::asio::write(socket, boost::asio::buffer(request));
    std::string head;
    boost::system::error_code ec;
    boost::asio::read_until(socket, boost::asio::dynamic_buffer(head), "\r\n", ec);
    return head.starts_with("HTTP/1.1 ") ? std::stoi(head.substr(9, 3)) : 0;
}

class ServeTransport : public ::testing::Test {
protected:
    void SetUp() override {
        services_.add("plugin:test|count", [this](invoke_request& r) {
            ++calls_;
            r.reply(json(calls_.load()));
        });
        services_.add("plugin:test|record", [](invoke_request& r) {
            r.reply(json{{"name", "a"}, {"dataType", "REAL"}, {"value", "1.5"}, {"readAtMs", 1}, {"error", nullptr}});
        });
        services_.add("plugin:test|finish", [this](invoke_request& r) {
            // A command that ends the program, as an installed update does: its events first, then the stop.
            for (int i = 0; i < finish_events; ++i) transport_->emit("finish-progress", json{{"i", i}, {"pad", pad_}});
            transport_->stop_after_flush();
            r.reply(json(nullptr));
        });
        services_.add("plugin:test|large", [](invoke_request& r) {
            r.reply(json(std::string(r.args.value("bytes", std::size_t{0}), 'x')));
        });
        services_.on_client_left([this](std::uint64_t) { ++left_; });
        register_app_services(services_, *assemble_config());
        transport_ = std::make_unique<serve_transport>(io_, files_, seam_, secret_);
        ASSERT_TRUE(transport_->listen(0).ok());
        port_ = transport_->port();
        thread_ = std::thread([this] { io_.run(); });
    }
    void TearDown() override {
        io_.stop();
        thread_.join();
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string key_message() const { return json{{"key", secret_}}.dump(); }
    static std::string call_message(const std::string& cmd) {
        return json{{"id", 7}, {"cmd", cmd}, {"args", json::object()}}.dump();
    }

    // Our page's way: its own Origin, the launch key first, then the call.
    test::ws_exchange call(const std::string& cmd) {
        return test::ws_send_and_receive(port_, std::string(serve_transport::seam_path), {{"Origin", origin()}},
                                         {key_message(), call_message(cmd)});
    }

    // Random bytes do not compress: the model's stream is over the size that is sent as it is read.
    static std::string random_bytes(std::size_t size) {
        std::mt19937 gen(7);
        std::string s(size, '\0');
        for (auto& c : s) c = static_cast<char>(gen());
        return s;
    }
    static const std::string& large_file() {
        static const std::string bytes = random_bytes(embedded_files::large_stored_size + 4321);
        return bytes;
    }
    // More than the socket buffers of a reader that does not read take in: its send stays in progress.
    static const std::string& stalled_file() {
        static const std::string bytes = random_bytes(4 * 1024 * 1024);
        return bytes;
    }

    // Runs `fn` on the server's thread and hands back what it returned.
    template <class F>
    auto on_server(F fn) {
        std::promise<decltype(fn())> done;
        boost::asio::post(io_, [&] { done.set_value(fn()); });
        return done.get_future().get();
    }

    // Compressed once for every test.
    static const test::fixture_table& table() {
        static const test::fixture_table files{{{"/index.html", "<!doctype html>"},
                                                {"/assets/app.js", "export {}"},
                                                {"/assets/model.obj", large_file()},
                                                {"/assets/stalled.bin", stalled_file()}}};
        return files;
    }
    embedded_files files_{table().data()};
    plugin_registry services_;
    seam seam_{services_, nullptr};
    std::string secret_ = make_launch_secret();
    boost::asio::io_context io_;
    std::unique_ptr<serve_transport> transport_;
    std::thread thread_;
    std::uint16_t port_ = 0;
    std::atomic<int> calls_{0};
    std::atomic<int> left_{0};  // seam clients that have gone
    static constexpr int finish_events = 200;
    std::string pad_ = std::string(16 * 1024, 'x');  // big enough that the writes are still queued at the stop
};

TEST_F(ServeTransport, StartUrlCarriesTheSecretOnlyInItsFragment) {
    EXPECT_EQ(transport_->start_url(), origin() + "/#key=" + secret_);
    // No address of the server takes the secret or sets a cookie: the page alone holds it.
    for (const std::string& target : {std::string("/"), "/?key=" + secret_, "/__zelmo/start?key=" + secret_}) {
        auto reply = test::http_get(port_, target);
        EXPECT_EQ(reply.headers.count("set-cookie"), 0u) << target;
    }
}

TEST_F(ServeTransport, ServesThePageWithItsPolicy) {
    auto page = test::http_get(port_, "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<!doctype html>");
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_NE(page.headers["content-security-policy"].find("script-src 'self' 'sha256-"), std::string::npos);
    EXPECT_NE(page.headers["content-security-policy"].find("form-action 'none'; frame-ancestors 'none'"),
              std::string::npos);
    auto script = test::http_get(port_, "/assets/app.js?v=1");
    EXPECT_EQ(script.body, "export {}");
    EXPECT_EQ(script.headers.count("content-security-policy"), 0u);
}

TEST_F(ServeTransport, SendsALargeFileWhileReadingItAndKeepsServing) {
    auto model = test::http_get(port_, "/assets/model.obj");
    EXPECT_EQ(model.status, 200);
    EXPECT_EQ(model.headers["content-type"], "model/obj");
    EXPECT_EQ(model.headers["transfer-encoding"], "chunked");
    EXPECT_TRUE(model.body == large_file()) << "body of " << model.body.size() << " bytes differs";
    EXPECT_EQ(
        raw_status(port_, "HEAD /assets/model.obj HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n"),
        200);
    EXPECT_EQ(test::http_get(port_, "/assets/app.js").body, "export {}");
}

// Issue 38: 300 requests for the model that were never read took the program to 1.5 GB (a decoder and its window
// each, and megabytes of socket buffer), held the entry page up for 5 s and kept the memory after they closed.
// Readers that stall share one decoded copy, past max_in_progress they wait their turn without a byte sent, and the
// copy goes with the last of them.
TEST_F(ServeTransport, StalledReadersOfALargeFileShareOneCopyWaitTheirTurnAndLetItGo) {
    constexpr std::size_t waiting = 3;
    boost::asio::io_context client_io;
    std::vector<std::unique_ptr<tcp::socket>> readers;
    const std::string request =
        "GET /assets/stalled.bin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n";
    for (std::size_t i = 0; i < large_file_sends::max_in_progress + waiting; ++i) {
        auto& reader = readers.emplace_back(std::make_unique<tcp::socket>(client_io));
        reader->connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port_));
        boost::asio::write(*reader, boost::asio::buffer(request));
    }
    auto served = [&] {
        return std::ranges::count_if(readers,
                                     [](const auto& reader) { return reader->is_open() && reader->available() > 0; });
    };
    test::poll_until([&] { return served() >= long(large_file_sends::max_in_progress); }, std::chrono::seconds(10));
    std::this_thread::sleep_for(test::scaled(std::chrono::milliseconds(200)));
    EXPECT_EQ(served(), long(large_file_sends::max_in_progress)) << "the ones past the bound have their turn later";
    EXPECT_EQ(on_server([this] { return transport_->large_files().held(); }), 1u) << "one decoded copy for all";
    EXPECT_EQ(test::http_get(port_, "/").body, "<!doctype html>");

    readers.front()->close();  // one leaves: a waiting one has its turn
    test::poll_until([&] { return served() >= long(large_file_sends::max_in_progress); }, std::chrono::seconds(10));
    EXPECT_EQ(served(), long(large_file_sends::max_in_progress));

    readers.clear();
    test::poll_until([&] { return on_server([this] { return transport_->large_files().held(); }) == 0; },
                     std::chrono::seconds(10));
    EXPECT_EQ(on_server([this] { return transport_->large_files().held(); }), 0u) << "the copy went with its readers";
    EXPECT_TRUE(test::http_get(port_, "/assets/stalled.bin").body == stalled_file())
        << "and a reader that reads gets it all";
}

// Issue 50: 70 readers that each took 4 KB every 125 ms held every turn for the model, and a fresh reader got no
// byte in 90 s. A reader too slow to finish in reasonable time now gives its turn away.
TEST_F(ServeTransport, ReadersTooSlowToFinishGiveTheirTurnToAFreshOne) {
    constexpr std::size_t slow_readers = large_file_sends::max_in_progress + 6;
    boost::asio::io_context client_io;
    std::vector<std::unique_ptr<tcp::socket>> readers;
    const std::string request =
        "GET /assets/stalled.bin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n";
    for (std::size_t i = 0; i < slow_readers; ++i) {
        auto& reader = readers.emplace_back(std::make_unique<tcp::socket>(client_io));
        reader->open(tcp::v4());
        reader->set_option(boost::asio::socket_base::receive_buffer_size(4096));
        reader->connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port_));
        boost::asio::write(*reader, boost::asio::buffer(request));
        reader->non_blocking(true);
    }
    // Each takes 4 KB every 125 ms: alive, but 32 KB/s would hold the file's turn for over two minutes.
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> reading{0};
    std::thread slow([&] {
        std::vector<char> piece(4096);
        std::vector<bool> began(readers.size());
        while (!stop) {
            for (std::size_t i = 0; i < readers.size(); ++i) {
                boost::system::error_code ec;
                if (readers[i]->read_some(boost::asio::buffer(piece), ec) > 0 && !began[i]) {
                    began[i] = true;
                    ++reading;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(125));
        }
    });
    ASSERT_TRUE(
        test::poll_until([&] { return reading >= large_file_sends::max_in_progress; }, std::chrono::seconds(30)));

    auto fresh = std::async(std::launch::async, [this] { return test::http_get(port_, "/assets/stalled.bin"); });
    const bool served = fresh.wait_for(test::scaled(std::chrono::seconds(60))) == std::future_status::ready;
    stop = true;
    slow.join();
    readers.clear();  // before the fresh reader's result is awaited: it gets its turn now if it had none
    EXPECT_TRUE(served) << "the fresh reader had no turn within 60 s";
    EXPECT_TRUE(fresh.get().body == stalled_file());
}

// Issue 50: the model went out in chunks to an HTTP/1.0 request, which knows no chunks. It goes as the bytes up to
// the end of the connection.
TEST_F(ServeTransport, AnHttp10RequestGetsTheLargeFileWithoutChunks) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    struct row {
        const char* what;
        std::string request;
        bool body;
    } rows[] = {
        {"GET", "GET /assets/model.obj HTTP/1.0\r\n" + host + "\r\n", true},
        {"GET asking to keep the connection",
         "GET /assets/model.obj HTTP/1.0\r\n" + host + "Connection: keep-alive\r\n\r\n", true},
        {"HEAD", "HEAD /assets/model.obj HTTP/1.0\r\n" + host + "\r\n", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        auto reply = raw_reply(port_, r.request);
        auto end = reply.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        std::string head = reply.substr(0, end + 2);
        std::transform(head.begin(), head.end(), head.begin(), ::tolower);
        EXPECT_TRUE(head.starts_with("http/1.0 200 ok\r\n")) << head;
        EXPECT_EQ(head.find("transfer-encoding"), std::string::npos) << head;
        EXPECT_EQ(head.find("keep-alive"), std::string::npos) << head;
        const std::string body = reply.substr(end + 4);
        EXPECT_TRUE(body == (r.body ? large_file() : std::string())) << "body of " << body.size() << " bytes differs";
    }
}

TEST_F(ServeTransport, ForeignHostGetsNothing) {
    auto reply = test::http_get(port_, "/", {{"Host", "evil.example:" + std::to_string(port_)}});
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.body.find("doctype"), std::string::npos);
}

TEST_F(ServeTransport, SeamRefusesCallsThatAreNotOurPage) {
    const std::string port = std::to_string(port_);
    const std::string path(serve_transport::seam_path);
    struct handshake_row {
        const char* what;
        std::map<std::string, std::string> headers;
    };
    const handshake_row refused_at_handshake[] = {
        {"foreign origin", {{"Origin", "http://evil.example"}}},
        {"other loopback port", {{"Origin", "http://127.0.0.1:" + std::to_string(port_ + 1)}}},
        {"no origin", {}},
        {"foreign host", {{"Origin", origin()}, {"Host", "evil.example:" + port}}},
    };
    for (const auto& r : refused_at_handshake) {
        auto result =
            test::ws_send_and_receive(port_, path, r.headers, {key_message(), call_message("plugin:test|count")});
        EXPECT_FALSE(result.upgraded) << r.what;
        EXPECT_EQ(result.handshake_status, 403) << r.what;
    }
    struct key_row {
        const char* what;
        std::vector<std::string> messages;
        int close_code = serve_transport::stale_key_close_code;
    };
    const key_row refused_key[] = {
        {"no key, a call first", {call_message("plugin:test|count")}},
        {"stale key", {json{{"key", std::string(64, 'a')}}.dump(), call_message("plugin:test|count")}},
        {"key of another length", {json{{"key", secret_.substr(1)}}.dump(), call_message("plugin:test|count")}},
        {"key as a number", {R"({"key":1})", call_message("plugin:test|count")}},
        {"key with a call in one message", {json{{"key", secret_}, {"id", 7}, {"cmd", "plugin:test|count"}}.dump()}},
        {"oversized first message", {json{{"key", secret_ + std::string(300, ' ')}}.dump()}, 1009},
    };
    for (const auto& r : refused_key) {
        auto result = test::ws_send_and_receive(port_, path, {{"Origin", origin()}}, r.messages);
        EXPECT_TRUE(result.upgraded) << r.what;
        EXPECT_FALSE(result.reply) << r.what;
        EXPECT_EQ(result.close_code, r.close_code) << r.what;
    }
    EXPECT_EQ(calls_.load(), 0) << "a refused call ran a service";
}

TEST_F(ServeTransport, OurPageReadsTheVersionThroughTheSeam) {
    auto result = call("plugin:app|version");
    ASSERT_TRUE(result.upgraded);
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(json::parse(*result.reply), (json{{"id", 7}, {"ok", true}, {"value", "1.8.0"}}));

    auto unknown = call("no_such_command");
    ASSERT_TRUE(unknown.reply);
    auto reply = json::parse(*unknown.reply);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply["error"].get<std::string>().find("no_such_command"), std::string::npos);
}

TEST_F(ServeTransport, RecordsKeepTheirFieldOrderOnTheWire) {
    auto result = call("plugin:test|record");
    ASSERT_TRUE(result.reply);
    EXPECT_NE(result.reply->find(R"({"name":"a","dataType":"REAL","value":"1.5","readAtMs":1,"error":null})"),
              std::string::npos)
        << *result.reply;
}

TEST_F(ServeTransport, AStopAfterFlushDeliversEverythingEmittedBeforeItAndEndsTheLoop) {
    auto result = test::ws_send_and_receive(port_, std::string(serve_transport::seam_path), {{"Origin", origin()}},
                                            {key_message(), call_message("plugin:test|finish")}, finish_events);
    ASSERT_EQ(result.received.size(), static_cast<std::size_t>(finish_events));
    for (int i = 0; i < finish_events; ++i) EXPECT_EQ(json::parse(result.received[i])["payload"]["i"], i);
    thread_.join();  // the loop ended by itself
    thread_ = std::thread([] {});
}

TEST_F(ServeTransport, PortInUseIsAReadableFailure) {
    boost::asio::io_context other;
    serve_transport second(other, files_, seam_, secret_);
    auto status = second.listen(port_);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error_message().find("allerede i bruk"), std::string::npos);
}

TEST_F(ServeTransport, ASecondHostOrOriginLineRefusesTheRequest) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    const std::string seam = "GET " + std::string(serve_transport::seam_path) +
                             " HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    struct row {
        const char* what;
        std::string request;
        int status;
    } rows[] = {
        {"one host", "GET / HTTP/1.1\r\n" + host + "\r\n", 200},
        {"host twice", "GET / HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", 400},
        {"foreign host first", "GET / HTTP/1.1\r\nHost: evil.example\r\n" + host + "\r\n", 400},
        {"our page", seam + host + "Origin: " + origin() + "\r\n\r\n", 101},
        {"origin twice", seam + host + "Origin: " + origin() + "\r\nOrigin: http://evil.example\r\n\r\n", 400},
        {"foreign origin first", seam + host + "Origin: http://evil.example\r\nOrigin: " + origin() + "\r\n\r\n", 400},
    };
    for (const auto& r : rows) EXPECT_EQ(raw_status(port_, r.request), r.status) << r.what;
}

TEST_F(ServeTransport, AMessageNestedTooDeepIsRefusedAndRunsNothing) {
    json call{{"id", 7}, {"cmd", "plugin:test|count"}};
    std::string deep = call.dump();
    deep.pop_back();
    deep += R"(,"args":{"values":)" + std::string(50'000, '[') + std::string(50'000, ']') + "}}";
    auto result = test::ws_send_and_receive(port_, std::string(serve_transport::seam_path), {{"Origin", origin()}},
                                            {key_message(), deep});
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(json::parse(*result.reply),
              (json{{"id", 7}, {"ok", false}, {"error", "Meldingen er nestet for dypt (mer enn 64 nivåer)."}}));
    EXPECT_EQ(calls_.load(), 0);
}

// Issue 42: a call over the size the host reads closed the socket unanswered, and the page waited for ever.
TEST_F(ServeTransport, ACallTooLargeToReadIsRefusedToItsIdAndTheSeamGoesOn) {
    json large{{"id", 5}, {"cmd", "plugin:test|count"}, {"args", {{"pad", std::string(max_call_bytes, 'x')}}}};
    auto result = test::ws_send_and_receive(port_, std::string(serve_transport::seam_path), {{"Origin", origin()}},
                                            {key_message(), large.dump(), call_message("plugin:test|count")}, 2);
    ASSERT_EQ(result.received.size(), 2u) << "close code " << result.close_code.value_or(0);
    EXPECT_EQ(json::parse(result.received[0]),
              (json{{"id", 5}, {"ok", false}, {"error", "Meldingen er for stor (mer enn 4 MB)."}}));
    EXPECT_EQ(json::parse(result.received[1]), (json{{"id", 7}, {"ok", true}, {"value", 1}}));
    EXPECT_EQ(calls_.load(), 1) << "the large call ran nothing";
}

// Issue 50: what waited for one page was bounded by count (4,096 messages of up to 32 MB each): a page that asked for
// 40 replies of 25 MB and never read took the program past 550 MB, still rising. It is bounded in bytes: a page that
// stops reading is cut off, its calls failing with the closed connection, while one that reads gets every reply.
TEST_F(ServeTransport, RepliesWaitingForAPageAreBoundedInBytes) {
    constexpr std::size_t calls = 40;
    const std::string path(serve_transport::seam_path);
    auto large_call = [](std::size_t id, std::size_t bytes) {
        return json{{"id", id}, {"cmd", "plugin:test|large"}, {"args", {{"bytes", bytes}}}}.dump();
    };
    {
        test::ws_session reading(port_, path, {{"Origin", origin()}});
        ASSERT_TRUE(reading.send(key_message()));
        for (std::size_t id = 1; id <= calls; ++id) ASSERT_TRUE(reading.send(large_call(id, 1024 * 1024)));
        for (std::size_t id = 1; id <= calls; ++id) {
            auto reply = reading.receive();
            ASSERT_TRUE(reply) << "no reply " << id << " for a page that reads";
            EXPECT_EQ(json::parse(*reply)["id"], id);
        }
        reading.close();
    }
    ASSERT_TRUE(test::poll_until([&] { return left_ == 1; }, std::chrono::seconds(30)));

    reset_peak_memory();
    const double before = memory_mb("VmRSS");
    test::ws_session stalled(port_, path, {{"Origin", origin()}}, 64 * 1024);
    ASSERT_TRUE(stalled.send(key_message()));
    for (std::size_t id = 1; id <= calls; ++id)
        if (!stalled.send(large_call(id, 25 * 1024 * 1024))) break;  // cut off already
    const bool cut_off = test::poll_until([&] { return left_ == 2; }, std::chrono::seconds(60));
    const double grew = memory_mb("VmHWM") - before;
    EXPECT_LT(grew, 300.0) << "MB held for a page that does not read (bound " << max_queued_bytes / (1024 * 1024)
                           << " MB)";
    ASSERT_TRUE(cut_off) << "a page that does not read is still served";
    std::size_t received = 0;
    while (stalled.receive()) ++received;
    EXPECT_LT(received, calls) << "then its connection ends";
}

// Issue 50: each seam socket kept the buffer of its largest call until it closed: 100 sockets that had each sent one
// call of 3.9 MB held 429 MB. A large call's buffer is given back once it is read.
TEST_F(ServeTransport, AnIdleSeamSocketHoldsNoBufferOfItsLargestCall) {
    constexpr int sockets = 40;
    const std::string path(serve_transport::seam_path);
    json large{{"id", 7}, {"cmd", "plugin:test|count"}, {"args", {{"pad", std::string(3900 * 1024, 'x')}}}};
    const std::string call = large.dump();
    const double before = memory_mb("VmRSS");
    std::vector<std::unique_ptr<test::ws_session>> pages;
    for (int i = 0; i < sockets; ++i) {
        auto& page = pages.emplace_back(
            std::make_unique<test::ws_session>(port_, path, std::map<std::string, std::string>{{"Origin", origin()}}));
        ASSERT_TRUE(page->send(key_message()));
        ASSERT_TRUE(page->send(call));
        ASSERT_TRUE(page->receive()) << "socket " << i;
    }
    const double held = memory_mb("VmRSS") - before;
    EXPECT_LT(held, 60.0) << "MB held by " << sockets << " idle sockets after one large call each";
}

// Issue 15: with every descriptor in use the accept loop retried at once and spun a core, and new pages were
// locked out for good. Now it waits between tries and serves the waiting page once a descriptor is free.
TEST_F(ServeTransport, AcceptBacksOffWhileDescriptorsRunOutAndRecovers) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, limit.rlim_max) << "listen() lifts the soft limit";

    boost::asio::io_context client_io;
    tcp::socket waiting(client_io);
    waiting.open(tcp::v4());
    int highest = ::dup(0);  // the lowest free descriptor number: every one below is taken
    ::close(highest);
    const rlimit saved = limit;
    limit.rlim_cur = static_cast<rlim_t>(highest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    waiting.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port_));  // queued, not accepted

    auto cpu_seconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double spent = cpu_seconds() - before;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_LT(spent, 0.25) << "the accept loop spins";

    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n";
    boost::asio::write(waiting, boost::asio::buffer(request));
    std::string head;
    boost::asio::read_until(waiting, boost::asio::dynamic_buffer(head), "\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
}

}  // namespace
}  // namespace zelmo::shell
