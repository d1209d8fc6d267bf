#include "plc/request_path.h"

#include "plc/names.h"

namespace zelmo::plc {
namespace {

template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

void append_segment(bytes& path, const name_part& part) {
    std::visit(overloaded{
                   [&](const identifier_part& id) {
                       path.push_back(symbol_segment);
                       path.push_back(static_cast<std::uint8_t>(id.text.size()));
                       path.insert(path.end(), id.text.begin(), id.text.end());
                       if (id.text.size() % 2 != 0) path.push_back(0x00);  // segments stay word aligned
                   },
                   [&](const index_part& index) {
                       path.push_back(element_segment_32);
                       path.push_back(0x00);
                       for (int shift = 0; shift < 32; shift += 8) {
                           path.push_back(static_cast<std::uint8_t>(index.value >> shift));
                       }
                   },
               },
               part);
}

}  // namespace

result<bytes> build_read_request(std::string_view name) {
    auto parts = parse_variable_name(name);
    if (!parts) return fail(parts.error_message());

    bytes path;
    for (const auto& part : *parts) append_segment(path, part);
    if (path.size() > max_request_path_bytes) return fail("Variabelstien er for lang.");

    bytes request;
    request.reserve(path.size() + 4);
    request.push_back(read_tag_service);
    request.push_back(static_cast<std::uint8_t>(path.size() / 2));
    request.insert(request.end(), path.begin(), path.end());
    request.push_back(0x01);  // element count 1
    request.push_back(0x00);
    return request;
}

result<std::vector<bytes>> build_read_requests(const std::vector<std::string>& names) {
    std::vector<bytes> requests;
    requests.reserve(names.size());
    for (const auto& name : names) {
        auto request = build_read_request(name);
        if (!request) return fail(request.error_message());
        requests.push_back(std::move(*request));
    }
    return requests;
}

}  // namespace zelmo::plc
