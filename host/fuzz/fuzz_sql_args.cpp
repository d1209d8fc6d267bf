// Any text as the arguments of one SQL service call, read with the seam's limits first: the first byte picks the
// operation, the second a statement from a fixed list (the page's statements are its own; what is fuzzed is
// what it hands with them), the rest is the arguments object, whose "db", "values" and shape are the input.
// No crash, sanitizer report or leak, and every call is answered exactly once.
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "fuzz_options.h"
#include "shell/seam_wire.h"
#include "shell/sql/sql_service.h"

namespace {

using namespace zelmo;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

const char* const operations[] = {"load", "execute", "select", "close"};
const char* const statements[] = {
    "SELECT $1 AS a, $2 AS b",
    "SELECT ?, ?3",
    "SELECT :x",
    "SELECT hex($1) AS h, typeof($1) AS t, length($1) AS n",
    "SELECT json($1) AS j",
    "INSERT OR REPLACE INTO notes (id, body) VALUES ($1, $2)",
    "SELECT id, body FROM notes WHERE id = $1 OR body = $2",
    "DELETE FROM notes WHERE id = $1",
    "SELECT zeroblob($1) AS z",
};

// The databases live in one folder in the working directory, emptied at each start (libFuzzer's own exit skips
// clean-up handlers).
fs::path emptied_folder() {
    auto folder = fs::current_path() / "fuzz_sql_args_data";
    fs::remove_all(folder);
    return folder;
}

struct fixture {
    fs::path folder = emptied_folder();
    shell::sql::sql_service service{
        folder, {{"sqlite:fuzz.db", {{1, "notes", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body)"}}}}};
    shell::plugin_registry registry;
    fixture() { shell::register_sql_service(registry, service); }
};

}  // namespace

// Inputs up to the size of one call, whatever the corpus holds so far; a -max_len on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char max_len[] = "-max_len=65536";
    zelmo::fuzz::default_flag(argc, argv, max_len);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fixture* f = new fixture();  // lives for the whole run: its worker threads must not end at exit
    if (size < 2 || size > 64 * 1024) return 0;
    auto parsed = shell::parse_bounded_json(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    if (parsed.malformed || parsed.too_deep) return 0;
    json args = std::move(parsed.value);
    if (args.is_object()) args["query"] = statements[data[1] % std::size(statements)];

    auto replies = std::make_shared<std::atomic<int>>(0);
    auto first = std::make_shared<std::promise<void>>();
    shell::invoke_request request{std::string("plugin:sql|") + operations[data[0] % std::size(operations)],
                                  std::move(args), "main", "", [replies, first](result<json> r) {
                                      if (r.ok()) (void)r.value().dump(-1, ' ', false, json::error_handler_t::replace);
                                      if (replies->fetch_add(1) == 0) first->set_value();
                                  }};
    f->registry.handle(request);
    if (first->get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready) std::abort();
    if (replies->load() != 1) std::abort();
    return 0;
}
