#pragma once
// The shared asynchronous runtime: worker threads that run command tasks, and a separate pool for work that
// blocks a thread (child processes, device sessions, name look-ups) so it never starves the workers.
//
// World: thread-safe; constant after construction. Destruction stops both pools and joins their threads.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace zelmo {

namespace asio = boost::asio;

class runtime {
public:
    static constexpr unsigned default_blocking_threads = 16;

    explicit runtime(unsigned worker_threads = 0, unsigned blocking_threads = default_blocking_threads);
    ~runtime();
    runtime(const runtime&) = delete;
    runtime& operator=(const runtime&) = delete;

    asio::io_context& io() { return io_; }
    asio::any_io_executor executor() { return io_.get_executor(); }
    asio::thread_pool& blocking_pool() { return blocking_; }

    // Runs `fn` on the blocking pool and resumes the awaiting coroutine on its own executor afterwards. The
    // result needs no default constructor (result<T> has none); an exception from `fn` is rethrown here.
    template <class F>
    auto run_blocking(F fn) -> asio::awaitable<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        std::optional<R> out;
        std::exception_ptr error;
        co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
            [this, &fn, &out, &error](auto handler) {
                asio::post(blocking_, [&fn, &out, &error, handler = std::move(handler)]() mutable {
                    try {
                        out.emplace(fn());
                    } catch (...) {
                        error = std::current_exception();
                    }
                    // Back to the awaiting coroutine's own executor.
                    auto ex = asio::get_associated_executor(handler);
                    asio::post(ex, std::move(handler));
                });
            },
            asio::use_awaitable);
        if (error) std::rethrow_exception(error);
        co_return std::move(*out);
    }

    // Stops accepting work and joins every thread. Safe to call more than once.
    void stop();

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    asio::thread_pool blocking_;
    std::vector<std::thread> workers_;
    bool stopped_ = false;
};

}  // namespace zelmo
