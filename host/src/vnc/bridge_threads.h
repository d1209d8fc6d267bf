#pragma once
// Threads of the bridges' own: each runs one single-threaded io_context, and a session lives on one of them.
// A session's completions are then handled on the thread that saw them become ready; on the shared runtime
// each one would wake another worker thread, which costs the relay more than the copying does.
//
// World: any thread. The threads start with the first session and run until stop() or destruction; the
// contexts (and whatever still waits on them) go only at destruction.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelmo::vnc {

class bridge_threads {
public:
    explicit bridge_threads(std::size_t count);
    ~bridge_threads();
    bridge_threads(const bridge_threads&) = delete;
    bridge_threads& operator=(const bridge_threads&) = delete;

    // The executor for the next session, taken in turn; starts that context's thread when it has none yet.
    boost::asio::any_io_executor next();

    // Stops every context and joins its thread; sessions then wait for good. Safe to call more than once.
    void stop();

private:
    struct lane {
        boost::asio::io_context io{1};
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
        std::thread thread;
    };

    std::mutex mutex_;
    std::vector<std::unique_ptr<lane>> lanes_;  // constant after construction
    std::size_t next_ = 0;                      // guarded by mutex_
    bool stopped_ = false;                      // guarded by mutex_
};

}  // namespace zelmo::vnc
