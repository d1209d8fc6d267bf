#include "base/runtime.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <future>
#include <stdexcept>
#include <thread>

#include "base/result.h"
#include "support/test_time.h"

namespace zelmo {
namespace {

TEST(Runtime, RunBlockingCarriesResultsAndExceptionsBack) {
    runtime rt(2, 2);
    std::promise<std::string> done;
    asio::co_spawn(
        rt.executor(),
        [&]() -> asio::awaitable<void> {
            const auto caller = std::this_thread::get_id();
            std::thread::id worker;
            result<std::string> ok = co_await rt.run_blocking([&] {
                worker = std::this_thread::get_id();
                return result<std::string>(std::string(1000, 'x'));
            });
            result<std::string> failed = co_await rt.run_blocking([] { return result<std::string>(fail("nei")); });
            std::string thrown;
            try {
                co_await rt.run_blocking([]() -> int { throw std::runtime_error("kastet"); });
            } catch (const std::exception& e) {
                thrown = e.what();
            }
            done.set_value((worker != caller ? "pool|" : "same|") + std::to_string(ok.value().size()) + "|" +
                           failed.error_message() + "|" + thrown);
        },
        asio::detached);
    auto f = done.get_future();
    ASSERT_EQ(f.wait_for(test::scaled(std::chrono::seconds(10))), std::future_status::ready);
    EXPECT_EQ(f.get(), "pool|1000|nei|kastet");
}

}  // namespace
}  // namespace zelmo
