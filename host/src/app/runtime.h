#pragma once
// The shared asynchronous runtime: worker threads that run command tasks, and a separate pool for work that
// blocks a thread (child processes, device sessions, name look-ups) so it never starves the workers.
//
// World: thread-safe; constant after construction. Destruction stops both pools and joins their threads.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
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

    // Runs `fn` on the blocking pool and resumes the awaiting coroutine on its own executor afterwards.
    template <class F>
    auto run_blocking(F fn) -> asio::awaitable<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        // The task is a named local: g++ 12 destroys a capturing lambda twice when it is a temporary inside the
        // co_await expression of a coroutine.
        auto task = [fn = std::move(fn)]() mutable -> asio::awaitable<R> { co_return fn(); };
        co_return co_await asio::co_spawn(blocking_.get_executor(), std::move(task), asio::use_awaitable);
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
