#pragma once
// The program's own window, put together as the program's start puts it together (app services, shell services,
// updater, local cache, commands, embedded page), for the by-hand window tools: the soak run and the walk.
#include <gtk/gtk.h>

#include <iostream>
#include <memory>

#include "app/cache_migration.h"
#include "app/dispatcher.h"
#include "app/event_relay.h"
#include "base/runtime.h"
#include "shell/app_config.h"
#include "shell/core_services.h"
#include "shell/embedded_files.h"
#include "shell/plugin_registry.h"
#include "shell/seam.h"
#include "shell/shell_services.h"
#include "shell/sql/sql_service.h"
#include "shell/updater/updater_service.h"
#include "shell/window/gtk_dialogs.h"
#include "shell/window/window_transport.h"
#include "support/memory_credential_store.h"
#include "vnc/vnc_bridges.h"

namespace zelmo::window::testing {

// Members are declared in the order they must be built; the window is last and opened by open().
struct program_window {
    shell::application_config config = *shell::assemble_config();
    runtime rt;
    event_relay events;
    vnc::vnc_bridges bridges;
    shell::plugin_registry services;
    shell::shell_service_state service_state;
    gtk_dialogs dialogs;
    window_transport* slot = nullptr;
    std::unique_ptr<shell::updater::updater_service> updater;
    std::unique_ptr<shell::sql::sql_service> sql;
    zelmo::testing::memory_credential_store credentials;
    std::unique_ptr<dispatcher> commands;
    std::unique_ptr<shell::embedded_files> files;
    std::unique_ptr<shell::seam> seam;
    std::unique_ptr<window_transport> transport;

    program_window() {
        shell::register_app_services(services, config);
        shell::shell_service_setup setup;
        setup.quit = [this] {
            if (slot) slot->post([s = slot] { s->quit(); });
        };
        setup.is_local_origin = &window_transport::is_app_origin;
        shell::register_shell_services(services, service_state, dialogs, std::move(setup));
        updater = std::make_unique<shell::updater::updater_service>(
            shell::updater::updater_options_from(config, {}, [] {}), rt, events);
        updater->register_in(services);
        sql = std::make_unique<shell::sql::sql_service>(shell::sql::user_data_folder(config.identifier),
                                                        app_migrations());
        shell::register_sql_service(services, *sql);
        commands = std::make_unique<dispatcher>(rt, events, bridges, credentials);
        files = std::make_unique<shell::embedded_files>(shell::program_web_files());
        seam = std::make_unique<shell::seam>(services, commands.get());
        transport = std::make_unique<window_transport>(config, *files, *seam, service_state.listeners,
                                                       default_data_dir(config));
        slot = transport.get();
        events.connect(*transport);
        transport->set_dialogs(dialogs);
        shell::register_window_operations(services, *transport);
        shell::register_preview_services(services, transport->previews());
    }

    // Opens the window; false (with the reason on stderr) when it cannot.
    bool open() {
        if (auto opened = transport->open(); !opened) {
            std::cerr << opened.error_message() << "\n";
            return false;
        }
        dialogs.set_parent(GTK_WINDOW(transport->gtk_window()));
        return true;
    }
};

}  // namespace zelmo::window::testing
