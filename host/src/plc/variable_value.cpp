#include "plc/variable_value.h"

namespace zelmo::plc {
namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json to_json(const variable_value& v) {
    return nlohmann::ordered_json{{"name", v.name},
                                  {"dataType", text_or_null(v.data_type)},
                                  {"value", text_or_null(v.value)},
                                  {"readAtMs", v.read_at_ms},
                                  {"error", text_or_null(v.error)}};
}

}  // namespace zelmo::plc
