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
#include "base/runtime.h"
#include "shell/app_config.h"
#include "shell/build_settings.h"
#include "shell/core_services.h"
#include "shell/embedded_files.h"
#include "shell/plugin_registry.h"
#include "shell/seam.h"
#include "shell/serve_transport.h"
#include "shell/shell_services.h"
#include "shell/sql/sql_service.h"
#include "shell/updater/updater_service.h"
#ifdef ZELMO_HAVE_WINDOW
#include "shell/services/preview_files.h"
#include "shell/window/gtk_dialogs.h"
#include "shell/window/window_transport.h"
#endif
#include "vnc/vnc_bridges.h"

namespace zelmo {
namespace {

bool has_display() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Connects the relay to a transport for as long as the transport lives.
struct relay_connection {
    relay_connection(event_relay& relay, event_sink& transport) : relay(relay) { relay.connect(transport); }
    ~relay_connection() { relay.disconnect(); }
    event_relay& relay;
};

int run_serve(const launch_options& options, const shell::embedded_files& files, const shell::seam& seam,
              event_relay& events, boost::asio::io_context& main_io, shell::serve_transport*& serve_slot) {
    shell::serve_transport transport(main_io, files, seam, shell::make_launch_secret());
    serve_slot = &transport;
    relay_connection connection(events, transport);
    auto listening = transport.listen(options.port.value_or(build_settings().default_serve_port));
    if (!listening) {
        std::cerr << "zelmo-intern: " << listening.error_message() << "\n";
        return 1;
    }
    boost::asio::signal_set signals(main_io, SIGINT, SIGTERM);
    signals.async_wait([&](auto, int) { main_io.stop(); });
    std::cout << "ZELMO Intern kjører. Åpne denne adressen i nettleseren:\n" << transport.start_url() << std::endl;
    main_io.run();
    serve_slot = nullptr;
    return 0;
}

#ifdef ZELMO_HAVE_WINDOW
// The desktop window. Closing it ends the process with status 0 at once, even while command tasks, the monitor
// thread or bridges still run: nothing of theirs may hold the program open.
[[noreturn]] void run_window(const shell::application_config& config, const shell::embedded_files& files,
                             const shell::seam& seam, shell::plugin_registry& services, event_relay& events,
                             shell::shell_service_state& service_state, window::gtk_dialogs& dialogs,
                             window::window_transport*& window_slot) {
    window::window_transport transport(config, files, seam, service_state.listeners, window::default_data_dir(config));
    window_slot = &transport;
    relay_connection connection(events, transport);
    transport.set_dialogs(dialogs);
    shell::register_window_operations(services, transport);
    shell::register_preview_services(services, transport.previews());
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
    event_relay events;  // connected to the transport once it exists

    const bool windowed = !options->serve && has_display();
    shell::serve_transport* serve_slot = nullptr;
#ifdef ZELMO_HAVE_WINDOW
    window::gtk_dialogs window_dialogs;
    window::window_transport* window_slot = nullptr;
#endif
    // Ends the event loop of whichever transport runs; callable from any thread.
    auto quit = [&] {
#ifdef ZELMO_HAVE_WINDOW
        if (auto* window = window_slot) return window->post([window] { window->quit(); });
#endif
        if (auto* serve = serve_slot) return serve->stop_after_flush();
        main_io.stop();
    };

    // The shell's services, in the order the program installs them.
    shell::plugin_registry services;
    shell::register_app_services(services, *config);
    shell::shell_service_state service_state;
    shell::no_dialogs serve_dialogs;
#ifdef ZELMO_HAVE_WINDOW
    shell::dialog_backend& dialogs = windowed ? static_cast<shell::dialog_backend&>(window_dialogs) : serve_dialogs;
#else
    shell::dialog_backend& dialogs = serve_dialogs;
#endif
    shell::shell_service_setup setup;
    setup.original_args = options->original_args;
    setup.quit = quit;
    setup.is_local_origin = [&, windowed](std::string_view origin) {
#ifdef ZELMO_HAVE_WINDOW
        if (windowed) return window::window_transport::is_app_origin(origin);
#endif
        return serve_slot && serve_slot->origin_allowed(origin);
    };
    shell::register_shell_services(services, service_state, dialogs, std::move(setup));
    shell::updater::updater_service updater(shell::updater::updater_options_from(*config, options->original_args, quit),
                                            rt, events);
    updater.register_in(services);
    shell::sql::sql_service sql(shell::sql::user_data_folder(config->identifier), app_migrations());
    shell::register_sql_service(services, sql);

    login::secret_service_store credentials;
    dispatcher commands(rt, events, bridges, credentials);

    shell::embedded_files files(shell::program_web_files());
    shell::seam seam(services, &commands);

#ifdef ZELMO_HAVE_WINDOW
    if (windowed) run_window(*config, files, seam, services, events, service_state, window_dialogs, window_slot);
#else
    if (windowed) std::cerr << "zelmo-intern: programmet er bygd uten vindu; det kjører i nettlesermodus i stedet\n";
#endif
    int status = run_serve(*options, files, seam, events, main_io, serve_slot);
    // As the window does, the program ends at once: nothing still running may hold it open, neither a statement of
    // the SQL service (what it had committed is on disk; the rest is rolled back when the file is next opened) nor
    // a command waiting on the keyring, a child process or a device.
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
}

}  // namespace zelmo
