#include "app/run.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdlib>
#include <iostream>

#include "app/launch_options.h"
#include "app/runtime.h"
#include "shell/app_config.h"
#include "shell/build_settings.h"
#include "shell/core_services.h"
#include "shell/embedded_files.h"
#include "shell/plugin_registry.h"
#include "shell/seam.h"
#include "shell/serve_transport.h"
#include "shell/updater/updater_service.h"
#include "vnc/vnc_bridges.h"

namespace zelmo {
namespace {

bool has_display() {
    auto set = [](const char* name) { const char* v = std::getenv(name); return v && *v; };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int run_serve(const launch_options& options, const shell::embedded_files& files, const shell::seam& seam,
              boost::asio::io_context& main_io, event_relay& events) {
    shell::serve_transport transport(main_io, files, seam, shell::make_launch_secret());
    events.attach(&transport);
    auto listening = transport.listen(options.port.value_or(build_settings().default_serve_port));
    if (!listening) {
        std::cerr << "zelmo-intern: " << listening.error_message() << "\n";
        return 1;
    }
    boost::asio::signal_set signals(main_io, SIGINT, SIGTERM);
    signals.async_wait([&](auto, int) { main_io.stop(); });
    std::cout << "ZELMO Intern kjører. Åpne denne adressen i nettleseren:\n" << transport.start_url() << std::endl;
    main_io.run();
    events.attach(nullptr);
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

    event_relay events;  // to whichever transport runs

    shell::plugin_registry services;
    shell::register_app_services(services, *config);
    shell::updater::updater_service updater(
        shell::updater::updater_options_from(*config, options->original_args, [&main_io] { main_io.stop(); }), rt, events);
    updater.register_in(services);

    shell::embedded_files files(shell::program_web_files());
    shell::seam seam(services, nullptr);

    int status = 0;
    if (options->serve || !has_display()) status = run_serve(*options, files, seam, main_io, events);
    else status = run_serve(*options, files, seam, main_io, events);  // the window transport takes this branch once built
    rt.stop();
    return status;
}

}  // namespace zelmo
