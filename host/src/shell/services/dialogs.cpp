#include "shell/services/dialogs.h"

#include "shell/services/service_args.h"

namespace zelmo::shell {
namespace {

result<message_dialog> read_message(const nlohmann::ordered_json& args) {
    message_dialog d;
    auto message = required_text(args, "message");
    if (!message) return fail(message.error_message());
    d.message = *message;
    for (auto [key, target] :
         {std::pair{"title", &d.title}, std::pair{"kind", &d.kind}, std::pair{"okLabel", &d.ok_label}}) {
        auto v = optional_text(args, key);
        if (!v) return fail(v.error_message());
        if (*v) *target = **v;
    }
    auto cancel = optional_text(args, "cancelLabel");
    if (!cancel) return fail(cancel.error_message());
    d.cancel_label = *cancel;
    if (d.kind != "info" && d.kind != "warning" && d.kind != "error")
        return fail("invalid args `kind`: expected info, warning or error");
    return d;
}

result<save_dialog> read_save(const nlohmann::ordered_json& args) {
    save_dialog d;
    auto title = optional_text(args, "title");
    if (!title) return fail(title.error_message());
    d.title = title->value_or("");
    auto path = optional_text(args, "defaultPath");
    if (!path) return fail(path.error_message());
    d.default_path = path->value_or("");
    if (args.is_object() && args.contains("filters") && !args["filters"].is_null()) {
        const auto& filters = args["filters"];
        if (!filters.is_array()) return fail("invalid args `filters`: expected a list");
        for (const auto& f : filters) {
            if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
                !f["extensions"].is_array())
                return fail("invalid args `filters`: expected {name, extensions}");
            file_filter filter{f["name"].get<std::string>(), {}};
            for (const auto& e : f["extensions"]) {
                if (!e.is_string()) return fail("invalid args `filters`: extensions must be text");
                filter.extensions.push_back(e.get<std::string>());
            }
            d.filters.push_back(std::move(filter));
        }
    }
    return d;
}

}  // namespace

void no_dialogs::show_message(const message_dialog&, std::function<void(result<std::string>)> done) {
    done(fail(std::string(dialogs_unavailable_text)));
}

void no_dialogs::show_save(const save_dialog&, std::function<void(result<std::optional<std::string>>)> done) {
    done(fail(std::string(dialogs_unavailable_text)));
}

void no_dialogs::show_prompt(const prompt_dialog&, std::function<void(result<std::optional<std::string>>)> done) {
    done(fail(std::string(dialogs_unavailable_text)));
}

void register_dialog_services(plugin_registry& registry, dialog_backend& backend, file_scope& scope) {
    registry.add("plugin:dialog|message", [&backend](invoke_request& r) {
        auto dialog = read_message(r.args);
        if (!dialog) return r.reply(fail(dialog.error_message()));
        backend.show_message(*dialog, [reply = r.reply](result<std::string> chosen) {
            if (!chosen) return reply(fail(chosen.error_message()));
            reply(nlohmann::ordered_json(*chosen));
        });
    });
    registry.add("plugin:dialog|save", [&backend, &scope](invoke_request& r) {
        auto dialog = read_save(r.args);
        if (!dialog) return r.reply(fail(dialog.error_message()));
        backend.show_save(*dialog, [reply = r.reply, &scope](result<std::optional<std::string>> chosen) {
            if (!chosen) return reply(fail(chosen.error_message()));
            if (!*chosen) return reply(nlohmann::ordered_json(nullptr));
            scope.admit(**chosen);
            reply(nlohmann::ordered_json(**chosen));
        });
    });
}

}  // namespace zelmo::shell
