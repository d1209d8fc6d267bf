#pragma once
// Serve mode's large embedded files (the 3D model, about 50 MB): sent chunked while they are decompressed, so the
// first bytes leave at once and the server's one thread serves other requests and the seam between pieces.
//
// What a send holds does not grow with the number of readers:
// - One decoded copy per file is shared by every send of it in progress. It is decoded a piece at a time as the
//   furthest send needs it, and let go, its memory given back to the system, when the last send of it ends.
// - A send writes its next piece only once the socket has taken the last one, and the socket keeps at most about
//   one piece queued (its send buffer is fixed at a piece), so a reader that stops reading holds its socket and
//   nothing more; one that takes no piece for piece_timeout is cut off.
// - At most max_in_progress sends run at a time; further requests wait for their turn, in order, holding nothing
//   but their socket. A turn is not held by a reader too slow to finish in reasonable time: after min_rate_grace a
//   send that has not kept up an average of min_bytes_per_second since its turn began is cut off, so the model
//   (48 MiB) is sent within a minute or the turn goes to the next reader.
// - HTTP/1.1 gets the file in chunks, HTTP/1.0 as the bytes up to the end of the connection.
//
// World: the main io_context's thread.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/async_semaphore.h"
#include "shell/embedded_files.h"

namespace zelmo::shell {

// One large file decoded once for every send of it in progress. Main thread only.
class shared_decoding {
public:
    static constexpr std::size_t piece_bytes = 256 * 1024;

    explicit shared_decoding(embedded_reader reader) : reader_(std::move(reader)) {}
    ~shared_decoding();
    shared_decoding(const shared_decoding&) = delete;
    shared_decoding& operator=(const shared_decoding&) = delete;

    // The file's bytes of piece `index` (decoding up to it first), valid while this object lives: an empty span past
    // the file's end, nothing when the stream turns out broken.
    std::optional<std::span<const std::uint8_t>> piece(std::size_t index);
    std::size_t decoded_pieces() const { return pieces_.size(); }

private:
    embedded_reader reader_;
    std::vector<std::vector<std::uint8_t>> pieces_;
    bool failed_ = false;
};

class large_file_sends {
public:
    // Enough for every page of a few tabs; the socket buffers of this many stalled readers stay in the tens of MB.
    static constexpr std::size_t max_in_progress = 64;
    // A browser takes a piece in milliseconds; a reader that has taken none for this long gives its turn away.
    static constexpr auto piece_timeout = std::chrono::seconds(15);
    // A browser on this machine takes the file at hundreds of MB/s; a reader that averages less than this after the
    // grace gives its turn away.
    static constexpr std::size_t min_bytes_per_second = 1024 * 1024;
    static constexpr auto min_rate_grace = std::chrono::seconds(10);

    large_file_sends(boost::asio::any_io_executor ex, const embedded_files& files)
        : files_(files), slots_(std::make_shared<async_semaphore>(ex, max_in_progress)) {}

    // Answers a request for a large file (files.serves_large(path) is true). True when the connection may go on.
    boost::asio::awaitable<bool> send(boost::beast::tcp_stream& stream, std::string_view path, unsigned version,
                                      bool keep_alive, bool head_only);

    // Decoded copies that are held at this moment (for tests).
    std::size_t held() const;

private:
    std::shared_ptr<shared_decoding> decoding_for(opened_file file);

    const embedded_files& files_;
    // Shared with the sends, whose turn ends when their coroutine frame goes, even after this object has gone (a
    // frame still suspended when the io_context is destroyed).
    std::shared_ptr<async_semaphore> slots_;
    std::map<std::string, std::weak_ptr<shared_decoding>, std::less<>> decodings_;  // by file key
};

}  // namespace zelmo::shell
