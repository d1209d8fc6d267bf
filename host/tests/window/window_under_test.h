#pragma once
// One window with the real page for the window tests: the app services, a recording link opener, dialogs that wait
// for the test, the permission gate and, with a credential store, the host commands; and the fixture that opens it
// on the sign-in page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "shell/app_config.h"
#include "shell/core_services.h"
#include "shell/embedded_files.h"
#include "shell/permissions.h"
#include "shell/seam.h"
#include "shell/services/dialogs.h"
#include "shell/services/file_writes.h"
#include "shell/services/link_opener.h"
#include "shell/services/preview_files.h"
#include "shell/services/window_operations.h"
#include "shell/window/window_transport.h"
#include "window/page_driver.h"
#include "window/window_harness.h"

namespace zelmo::window::test {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Dialogs that wait for the test to answer them.
class held_dialogs final : public shell::dialog_backend {
public:
    void show_message(const shell::message_dialog& d, std::function<void(result<std::string>)> done) override {
        shown.push_back(d);
        pending.push_back(std::move(done));
    }
    void show_save(const shell::save_dialog& d, std::function<void(result<std::optional<std::string>>)> done) override {
        saves.push_back(d);
        done(save_answer);
    }
    void show_prompt(const shell::prompt_dialog& d,
                     std::function<void(result<std::optional<std::string>>)> done) override {
        prompts.push_back(d);
        pending_prompts.push_back(std::move(done));
    }
    std::vector<shell::message_dialog> shown;
    std::vector<shell::prompt_dialog> prompts;
    std::vector<std::function<void(result<std::optional<std::string>>)>> pending_prompts;
    std::vector<std::function<void(result<std::string>)>> pending;
    std::vector<shell::save_dialog> saves;
    // The path the save dialog answers; none = the user cancelled.
    std::optional<std::string> save_answer;
};

inline std::string test_data_dir(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("zelmo-window-" + name + "-" + std::to_string(::getpid()));
    return dir.string();
}

// One window with the real page, the app services, a recording link opener and the permission gate; with a
// credential store, also the host commands.
class window_under_test {
public:
    explicit window_under_test(std::string data_dir, login::credential_store* credentials = nullptr)
        : config_(*shell::assemble_config()), files_(shell::program_web_files()),
          commands_(credentials ? std::make_unique<dispatcher>(rt_, events_, bridges_, *credentials) : nullptr),
          seam_(registry_, commands_.get()) {
        shell::register_app_services(registry_, config_);
        shell::register_link_opener(registry_, shell::program_grants(), links);
        shell::register_event_services(registry_, listeners_);
        shell::register_dialog_services(registry_, dialogs, saved_paths_);
        shell::register_file_write_services(registry_, saved_paths_);
        shell::install_permission_gate(registry_, shell::program_grants(), &window_transport::is_app_origin);
        transport = std::make_unique<window_transport>(config_, files_, seam_, listeners_, std::move(data_dir));
        shell::register_window_operations(registry_, *transport);
        shell::register_preview_services(registry_, transport->previews());
        transport->set_dialogs(dialogs);
        auto opened = transport->open();
        if (!opened) throw std::runtime_error(opened.error_message());
    }

    // Evaluates an async function body in the page; its JSON result.
    json eval(const std::string& body) { return testing::evaluate_json(*transport, body); }

    bool wait_for(const std::string& expression, const json& expected, std::chrono::milliseconds limit = 20s) {
        return pump_until([&] { return eval("return " + expression + ";") == expected; }, limit);
    }

    void wait_for_page() {
        // Booted: the start-up screen is gone and the first page (sign-in, nobody is signed in) is up.
        ASSERT_TRUE(
            wait_for("document.getElementById('startup-screen') === null && "
                     "document.querySelector('.login-view') !== null",
                     true));
    }

    // Sends one call the way the page's seam does and answers its reply message.
    json page_call(const std::string& cmd, const json& args = json::object()) {
        return eval(R"JS(
            const id = 4000000 + Math.floor(Math.random() * 1000000);
            const previous = window.__zelmoSeamDeliver;
            return await new Promise((resolve) => {
              window.__zelmoSeamDeliver = (text) => {
                const message = JSON.parse(text);
                if (message.id === id) { window.__zelmoSeamDeliver = previous; resolve(message); }
                else if (previous) previous(text);
              };
              window.webkit.messageHandlers.zelmo.postMessage(JSON.stringify({ id, cmd: )JS" +
                    json(cmd).dump() + ", args: " + args.dump() + R"JS( }));
            });)JS");
    }

    recording_launcher links;
    held_dialogs dialogs;
    std::unique_ptr<window_transport> transport;

private:
    shell::application_config config_;
    shell::embedded_files files_;
    shell::plugin_registry registry_;
    shell::event_listeners listeners_;
    shell::file_scope saved_paths_;
    runtime rt_{1, 2};
    null_event_sink events_;
    vnc::vnc_bridges bridges_;
    std::unique_ptr<dispatcher> commands_;
    shell::seam seam_;
};

// The page listens for close requests as the workspace does, and counts them without answering.
inline void count_close_requests(window_under_test& window) {
    ASSERT_EQ(window.page_call("plugin:event|listen", {{"event", "vendra://close-requested"}})["ok"], true);
    window.eval(R"JS(
        window.__closeRequests = 0;
        const previous = window.__zelmoSeamDeliver;
        window.__zelmoSeamDeliver = (text) => {
          const message = JSON.parse(text);
          if (message.event === 'vendra://close-requested') window.__closeRequests += 1;
          else if (previous) previous(text);
        };
        return null;)JS");
}

class WindowTransport : public ::testing::Test {
protected:
    void SetUp() override {
        data_dir = test_data_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data_dir);
        window = std::make_unique<window_under_test>(data_dir);
        window->wait_for_page();
    }
    void TearDown() override {
        window.reset();
        pump_for(100ms);
        fs::remove_all(data_dir);
    }
    std::string data_dir;
    std::unique_ptr<window_under_test> window;
};

}  // namespace zelmo::window::test
