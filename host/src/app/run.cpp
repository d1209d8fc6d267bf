#include "app/run.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdlib>
#include <iostream>

#include "app/cache_migration.h"
#include "app/dispatcher.h"
#include "app/event_relay.h"
#include "app/launch_options.h"
#include "app/login/secret_service_store.h"
#include "app/runtime.h"
#include "shell/app_config.h"
#include "shell/build_settings.h"
#include "shell/core_services.h"
#include "shell/embedded_files.h"
#include "shell/plugin_registry.h"
#include "shell/seam.h"
#include "shell/serve_transport.h"
#include "shell/sql/sql_service.h"
#include "shell/updater/updater_service.h"
#include "vnc/vnc_bridges.h"

namespace zelmo {
namespace {

bool has_display() {
    auto set = [](const char* name) { const char* v = std::getenv(name); return v && *v; };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int run_serve(const launch_options& options, const shell::embedded_files& files, const shell::seam& seam,
              event_relay& events, boost::asio::io_context& main_io) {
    shell::serve_transport transport(main_io, files, seam, shell::make_launch_secret());
    events.connect(transport);
    struct disconnect_on_exit {
        event_relay& relay;
        ~disconnect_on_exit() { relay.disconnect(); }
    } disconnect{events};
    auto listening = transport.listen(options.port.value_or(build_settings().default_serve_port));
    if (!listening) {
        std::cerr << "zelmo-intern: " << listening.error_message() << "\n";
        return 1;
    }
    boost::asio::signal_set signals(main_io, SIGINT, SIGTERM);
    signals.async_wait([&](auto, int) { main_io.stop(); });
    std::cout << "ZELMO Intern kjører. Åpne denne adressen i nettleseren:\n" << transport.start_url() << std::endl;
    main_io.run();
    return 0;
}

}  // namespace

int run(int argc, char** argv) {
    auto options = parse_launch_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "zelmo-intern: " << options.error_message() << "\n";
        return 2;
    }
    auto config = shell::assemble_config();
    if (!config) {
        std::cerr << "zelmo-intern: " << config.error_message() << "\n";
        return 1;
    }

    vnc::vnc_bridges bridges;  // managed state, empty at start
    runtime rt;
    boost::asio::io_context main_io;

    shell::plugin_registry services;
    shell::register_app_services(services, *config);
    shell::sql::sql_service sql(shell::sql::user_data_folder(config->identifier), app_migrations());
    shell::register_sql_service(services, sql);

    login::secret_service_store credentials;
    event_relay events;  // connected to the transport once it exists
    dispatcher commands(rt, events, bridges, credentials);

    shell::updater::updater_service updater(
        shell::updater::updater_options_from(*config, options->original_args, [&main_io] { main_io.stop(); }), rt, events);
    updater.register_in(services);

    shell::embedded_files files(shell::program_web_files());
    shell::seam seam(services, &commands);

    int status = 0;
    if (options->serve || !has_display()) status = run_serve(*options, files, seam, events, main_io);
    else status = run_serve(*options, files, seam, events, main_io);  // the window transport takes this branch once built
    rt.stop();
    return status;
}

}  // namespace zelmo
