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
#include "shell/shell_services.h"
#ifdef ZELMO_HAVE_WINDOW
#include "shell/window/gtk_dialogs.h"
#include "shell/window/window_transport.h"
#endif
#include "vnc/vnc_bridges.h"

namespace zelmo {
namespace {

bool has_display() {
    auto set = [](const char* name) { const char* v = std::getenv(name); return v && *v; };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int run_serve(const launch_options& options, const shell::embedded_files& files, const shell::seam& seam,
              boost::asio::io_context& main_io, shell::serve_transport*& serve_slot) {
    shell::serve_transport transport(main_io, files, seam, shell::make_launch_secret());
    serve_slot = &transport;
    auto listening = transport.listen(options.port.value_or(build_settings::default_serve_port));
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

#ifdef ZELMO_HAVE_WINDOW
// The desktop window. Closing it ends the process with status 0 at once, even while command tasks, the monitor
// thread or bridges still run: nothing of theirs may hold the program open.
[[noreturn]] void run_window(const shell::application_config& config, const shell::embedded_files& files,
                             const shell::seam& seam, shell::plugin_registry& services,
                             shell::shell_service_state& service_state, window::gtk_dialogs& dialogs,
                             window::window_transport*& window_slot) {
    window::window_transport transport(config, files, seam, service_state.listeners, window::default_data_dir(config));
    window_slot = &transport;
    transport.set_dialogs(dialogs);
    shell::register_window_operations(services, transport);
    auto opened = transport.open();
    if (!opened) {
        std::cerr << "zelmo-intern: " << opened.error_message() << "\n";
        std::exit(1);
    }
    dialogs.set_parent(GTK_WINDOW(transport.gtk_window()));
    int status = transport.run();
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
}
#endif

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

    shell::embedded_files files(shell::program_web_files());
    shell::seam seam(services, nullptr);

    const bool windowed = !options->serve && has_display();
    shell::shell_service_state service_state;
    shell::no_dialogs serve_dialogs;
    shell::serve_transport* serve_slot = nullptr;  // the serve transport's own origin check decides "local" there
#ifdef ZELMO_HAVE_WINDOW
    window::gtk_dialogs window_dialogs;
    window::window_transport* window_slot = nullptr;
    shell::dialog_backend& dialogs = windowed ? static_cast<shell::dialog_backend&>(window_dialogs) : serve_dialogs;
#else
    shell::dialog_backend& dialogs = serve_dialogs;
#endif
    shell::shell_service_setup setup;
    setup.original_args = options->original_args;
    setup.quit = [&] {
#ifdef ZELMO_HAVE_WINDOW
        if (window_slot) return window_slot->quit();
#endif
        main_io.stop();
    };
    setup.is_local_origin = [&, windowed](std::string_view origin) {
#ifdef ZELMO_HAVE_WINDOW
        if (windowed) return window::window_transport::is_app_origin(origin);
#endif
        return serve_slot && serve_slot->origin_allowed(origin);
    };
    shell::register_shell_services(services, service_state, dialogs, std::move(setup));

    int status = 0;
#ifdef ZELMO_HAVE_WINDOW
    if (windowed) run_window(*config, files, seam, services, service_state, window_dialogs, window_slot);
#else
    if (windowed) std::cerr << "zelmo-intern: programmet er bygd uten vindu; det kjører i nettlesermodus i stedet\n";
#endif
    status = run_serve(*options, files, seam, main_io, serve_slot);
    rt.stop();
    return status;
}

}  // namespace zelmo
