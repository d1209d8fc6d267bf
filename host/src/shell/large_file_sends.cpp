#include "shell/large_file_sends.h"

#include <malloc.h>

#include <algorithm>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

#include "shell/serve_http.h"

namespace zelmo::shell {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
}  // namespace

shared_decoding::~shared_decoding() {
    pieces_.clear();
    // The pieces (and the decoder's window) came from the allocator's heap, which keeps freed blocks for reuse: give
    // them back to the system, so the memory that 50 MB of a file took is the program's no longer.
    ::malloc_trim(0);
}

std::optional<std::span<const std::uint8_t>> shared_decoding::piece(std::size_t index) {
    while (!failed_ && pieces_.size() <= index && !reader_.done()) {
        std::vector<std::uint8_t> next(piece_bytes);
        auto n = reader_.read(next);
        if (!n) {
            failed_ = true;
            break;
        }
        if (*n == 0) continue;
        next.resize(*n);
        pieces_.push_back(std::move(next));
    }
    if (failed_) return std::nullopt;
    if (index >= pieces_.size()) return std::span<const std::uint8_t>{};
    return std::span<const std::uint8_t>(pieces_[index]);
}

std::size_t large_file_sends::held() const {
    std::size_t n = 0;
    for (const auto& [key, decoding] : decodings_) n += decoding.expired() ? 0 : 1;
    return n;
}

std::shared_ptr<shared_decoding> large_file_sends::decoding_for(opened_file file) {
    std::erase_if(decodings_, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = decodings_.find(file.key); it != decodings_.end()) return it->second.lock();
    auto decoding = std::make_shared<shared_decoding>(std::move(file.reader));
    decodings_.emplace(std::move(file.key), decoding);
    return decoding;
}

asio::awaitable<bool> large_file_sends::send(beast::tcp_stream& stream, std::string_view path, unsigned version,
                                             bool keep_alive, bool head_only) {
    auto file = files_.open_large(path);
    if (!file) co_return false;  // callers ask serves_large() first
    // The file's length is known only once it is read to its end: HTTP/1.1 gets it in chunks, HTTP/1.0 (which has
    // no chunks) as the bytes up to the end of the connection.
    const bool chunked = version >= 11;
    keep_alive = keep_alive && chunked;
    http::response<http::buffer_body> res{http::status::ok, version};
    common_headers(res);
    res.set(http::field::content_type, file->media_type);
    res.keep_alive(keep_alive);
    res.chunked(chunked);
    res.body().data = nullptr;
    res.body().more = !head_only;
    http::response_serializer<http::buffer_body> serializer{res};
    if (head_only) {
        stream.expires_after(piece_timeout);
        auto [ec, n] = co_await http::async_write_header(stream, serializer, use_tuple);
        co_return !ec && keep_alive;
    }

    auto slots = slots_;  // declared before the permit, so it outlives it
    auto turn = co_await slots->acquire();
    // The time by which the socket must have taken the file's first `through` bytes: the reader's turn ends when it
    // falls below the least rate after the grace, or takes no piece for piece_timeout.
    const auto started = std::chrono::steady_clock::now();
    auto deadline = [started](std::size_t through) {
        const auto by_rate =
            started + min_rate_grace + std::chrono::milliseconds(through * 1000 / min_bytes_per_second);
        return std::min(std::chrono::steady_clock::now() + piece_timeout, by_rate);
    };
    std::size_t through = 0;
    // The kernel's own buffer would otherwise grow to megabytes for a reader that does not read.
    beast::error_code option_ec;
    stream.socket().set_option(asio::socket_base::send_buffer_size(int(shared_decoding::piece_bytes)), option_ec);
    auto decoding = decoding_for(std::move(*file));
    stream.expires_at(deadline(through));
    if (auto [ec, n] = co_await http::async_write_header(stream, serializer, use_tuple); ec) co_return false;
    for (std::size_t index = 0;; ++index) {
        auto piece = decoding->piece(index);
        if (!piece) co_return false;  // a broken stream: the connection is cut, the reader sees a short file
        if (piece->empty()) break;
        res.body().data = const_cast<std::uint8_t*>(piece->data());  // the serializer only reads it
        res.body().size = piece->size();
        through += piece->size();
        stream.expires_at(deadline(through));
        auto [ec, written] = co_await http::async_write(stream, serializer, use_tuple);
        if (ec && ec != http::error::need_buffer) co_return false;
    }
    res.body().data = nullptr;
    res.body().more = false;
    stream.expires_at(deadline(through));
    auto [ec, written] = co_await http::async_write(stream, serializer, use_tuple);
    co_return !ec && keep_alive;
}

}  // namespace zelmo::shell
