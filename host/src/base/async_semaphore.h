#pragma once
// A counting semaphore for coroutines: acquire() waits without blocking a thread until a permit is free.
//
// World: any thread (built on a concurrent channel whose buffered slots are the permits in use).
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstddef>

namespace zelmo {

class async_semaphore {
public:
    async_semaphore(boost::asio::any_io_executor ex, std::size_t permits) : slots_(ex, permits) {}

    // Holds one permit until it is destroyed.
    class permit {
    public:
        explicit permit(async_semaphore* owner) : owner_(owner) {}
        permit(permit&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
        permit(const permit&) = delete;
        permit& operator=(const permit&) = delete;
        permit& operator=(permit&&) = delete;
        ~permit() {
            if (owner_) owner_->release();
        }

    private:
        async_semaphore* owner_;
    };

    boost::asio::awaitable<permit> acquire() {
        co_await slots_.async_send(boost::system::error_code{}, boost::asio::use_awaitable);
        co_return permit(this);
    }

private:
    void release() {
        // Freeing a slot lets the longest-waiting acquire() through.
        slots_.try_receive([](boost::system::error_code) {});
    }

    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> slots_;
};

}  // namespace zelmo
