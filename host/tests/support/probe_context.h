#pragma once
// A command_context for calling the network command bodies directly: its own runtime, a recording event
// sink, the window "main" and an empty bridge registry. run() waits for a coroutine body's reply.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <optional>

#include "base/command_context.h"
#include "base/runtime.h"
#include "support/recording_sink.h"

namespace zelmo::test {

struct probe_context {
    runtime rt{4, 4};
    recording_sink events;
    command_context ctx{rt, events, "main"};

    template <class T>
    T run(boost::asio::awaitable<T> body) {
        // co_spawn needs a default-constructible reply; result<T> is not, so it travels in an optional.
        auto wrapped = [](boost::asio::awaitable<T> inner) -> boost::asio::awaitable<std::optional<T>> {
            co_return co_await std::move(inner);
        };
        return *boost::asio::co_spawn(rt.executor(), wrapped(std::move(body)), boost::asio::use_future).get();
    }
};

}  // namespace zelmo::test
