#include "plc/plc_commands.h"

#include "app/not_available.h"

namespace zelmo::plc {

boost::asio::awaitable<result<nlohmann::json>> read_omron_variables(const command_context&, std::string,
                                                                    std::vector<std::string>,
                                                                    std::optional<std::uint64_t>) {
    co_return fail(not_available_text("read_omron_variables"));
}

}  // namespace zelmo::plc
