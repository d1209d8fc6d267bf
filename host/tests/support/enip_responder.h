#pragma once
// A scripted EtherNet/IP peer for tests, listening on a loopback address. It answers RegisterSession and
// SendRRData Read Tag requests from a table of variables and records every frame it receives; a plan per
// request can delay, silence, close or falsify the reply (context, status, session, length, data).
// World: one thread of its own serves one connection at a time; the public members are thread-safe.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelmo::test {

using byte_string = std::vector<std::uint8_t>;

struct enip_frame {
    std::uint16_t command = 0;
    std::uint32_t session = 0;
    std::uint32_t status = 0;
    std::uint64_t context = 0;
    byte_string data;
    std::string symbol;  // SendRRData: the variable the Read Tag request names, e.g. "Arr[1][2].x"
};

struct enip_reply_plan {
    enum class action { reply, reply_then_close, close, silence };
    action what = action::reply;
    std::chrono::milliseconds delay{0};
    std::optional<byte_string> data;  // the reply's data; default: the answer from the variable table
    std::optional<std::uint64_t> context;
    std::optional<std::uint32_t> status;
    std::optional<std::uint32_t> session;
    std::optional<std::uint16_t> length;  // a length field that differs from the data sent
};

// CIP replies (what the 0x00B2 item carries) and the SendRRData reply data around them.
byte_string cip_value(std::uint8_t type_code, const byte_string& value);
byte_string cip_status(std::uint8_t general_status, const byte_string& additional = {});
byte_string rr_reply_data(const byte_string& cip_reply);

class enip_responder {
public:
    static constexpr std::uint32_t default_session = 0x11223344;

    explicit enip_responder(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~enip_responder();
    enip_responder(const enip_responder&) = delete;
    enip_responder& operator=(const enip_responder&) = delete;

    std::uint16_t port() const { return port_; }

    // A variable's CIP reply; unknown variables get general status 0x05.
    void set_variable(const std::string& symbol, byte_string cip_reply);
    void set_register_plan(enip_reply_plan plan);
    // The plan for the SendRRData at `read_index` (counted from 0 across the connection).
    void set_read_plan(std::function<enip_reply_plan(std::size_t read_index)> plan);
    // The plan for a Read Tag of `symbol`, asked when no read plan is set; runs on the responder's thread.
    void set_symbol_plan(std::function<enip_reply_plan(const std::string& symbol)> plan);

    std::vector<enip_frame> frames() const;
    // Whether frames() keeps what arrives (the default); a long-running responder turns it off.
    void set_frame_record(bool on);
    // Waits until the client has closed its connection (after at least one connection); `timeout` is scaled.
    bool wait_for_disconnect(std::chrono::milliseconds timeout);

private:
    void serve();
    void serve_connection(int fd);
    enip_reply_plan plan_for(const enip_frame& frame, std::size_t read_index);

    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::size_t disconnects_ = 0;
    std::map<std::string, byte_string> variables_;
    enip_reply_plan register_plan_;
    std::function<enip_reply_plan(std::size_t)> read_plan_;
    std::function<enip_reply_plan(const std::string&)> symbol_plan_;
    std::vector<enip_frame> frames_;
    bool record_frames_ = true;
};

}  // namespace zelmo::test
