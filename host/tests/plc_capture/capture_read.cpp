// Performs one PLC read against the scripted responder on 127.0.0.1, for a packet capture taken around it.
// Usage: plc_capture_read <port-file> <go-file>
// Writes the responder's port to <port-file>, waits until <go-file> exists, reads, prints one line per name.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "plc/request_path.h"
#include "plc/session.h"
#include "support/enip_responder.h"
#include "support/test_time.h"

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    if (argc != 3) {
        std::cerr << "usage: plc_capture_read <port-file> <go-file>\n";
        return 2;
    }
    zelmo::test::enip_responder plc;
    plc.set_variable("Motor.Speed", zelmo::test::cip_value(0xCA, {0x00, 0x00, 0xC0, 0x3F}));
    plc.set_variable("Values[3]", zelmo::test::cip_value(0xC4, {0x2A, 0x00, 0x00, 0x00}));
    std::ofstream(argv[1]) << plc.port() << "\n";

    zelmo::test::poll_until([&] { return std::filesystem::exists(argv[2]); }, 30s, 100ms);
    if (!std::filesystem::exists(argv[2])) return 3;

    const std::vector<std::string> names = {"Motor.Speed", "Values[3]"};
    auto requests = zelmo::plc::build_read_requests(names);
    auto values = zelmo::plc::read_plc_variables({{127, 0, 0, 1}, plc.port()}, names, *requests, {1000ms, 20000ms});
    if (!values) {
        std::cerr << values.error_message() << "\n";
        return 1;
    }
    plc.wait_for_disconnect(5s);
    for (const auto& v : *values)
        std::cout << v.name << " " << v.data_type.value_or("-") << " " << v.value.value_or("-") << "\n";
    return 0;
}
