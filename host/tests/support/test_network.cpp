#include "support/test_network.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zelmo::test {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool inside_test_network() {
    const std::string name = env("ZELMO_TESTNET");
    if (name.empty() || name.find('/') != std::string::npos) return false;
    struct stat expected {
    }, current{};
    if (stat(("/run/netns/" + name).c_str(), &expected) != 0) return false;
    if (stat("/proc/self/ns/net", &current) != 0) return false;
    return expected.st_dev == current.st_dev && expected.st_ino == current.st_ino;
}

void in_test_hosts(const std::function<void()>& fn) {
    const std::string path = "/run/netns/" + env("ZELMO_TESTNET_HOSTS");
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) throw std::runtime_error("cannot open " + path);
            // setns changes only this thread's namespace.
            int rc = setns(fd, CLONE_NEWNET);
            close(fd);
            if (rc != 0) throw std::runtime_error("setns failed for " + path);
            fn();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

long test_hosts_echo_requests() {
    long echoes = -1;
    in_test_hosts([&] {
        // /proc/thread-self/net shows the namespace of this thread, not of the process.
        std::ifstream snmp("/proc/thread-self/net/snmp");
        std::string header, values;
        while (std::getline(snmp, header) && std::getline(snmp, values)) {
            if (header.rfind("Icmp:", 0) != 0) continue;
            std::istringstream names(header), numbers(values);
            std::string n, v;
            while (names >> n && numbers >> v)
                if (n == "InEchos") echoes = std::stol(v);
            return;
        }
    });
    return echoes;
}

}  // namespace zelmo::test
