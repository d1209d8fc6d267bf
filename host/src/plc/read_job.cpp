#include "plc/read_job.h"

#include "plc/read_lock.h"

namespace zelmo::plc {

result<std::vector<variable_value>> read_plc_job(const plc_endpoint& endpoint, const std::vector<std::string>& names,
                                                 const std::vector<bytes>& requests, read_timing timing) {
    auto guard = try_lock_plc_read();
    if (!guard) return fail(plc_busy_text);
    return read_plc_variables(endpoint, names, requests, timing);
}

}  // namespace zelmo::plc
