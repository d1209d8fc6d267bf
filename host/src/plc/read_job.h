#pragma once
// The blocking work of one PLC read command: takes the read lock with one try and, when it is free, reads.
#include <string>
#include <vector>

#include "base/result.h"
#include "plc/session.h"

namespace zelmo::plc {

inline constexpr const char* plc_busy_text = "En PLC-lesing pågår allerede. Prøv igjen om litt.";

result<std::vector<variable_value>> read_plc_job(const plc_endpoint& endpoint, const std::vector<std::string>& names,
                                                 const std::vector<bytes>& requests, read_timing timing);

}  // namespace zelmo::plc
