#pragma once
// The scripts the window puts into the top frame of every page it loads, before the page's own scripts run.
//
// The message handler "zelmo" lives only in an isolated script world that the page cannot reach; a small relay
// there adds the frame's own origin (read in that world, so the page cannot forge it) and passes the page's
// messages on. Sub-frames get neither script and so have no road to the host at all; they get only the frame guard.
#include <string_view>

namespace zelmo::window {

inline constexpr const char* isolated_world = "zelmo-shell";
inline constexpr const char* handler_name = "zelmo";

// Isolated world: the relay and the link opener's click rule.
extern const std::string_view relay_script;
// Page world: window.webkit.messageHandlers.zelmo, as the page's seam expects it; and window.alert, confirm and
// prompt, which announce each dialog to the host before they ask the web view for it (see script_dialogs.h).
extern const std::string_view page_bridge_script;
// Every frame but the top one, isolated world: an HTML document of our own origin (the app's entry page, which
// answers every unknown path) is stopped before it runs, so the app never boots inside a frame of itself.
// Previews (PDF, text) and about:srcdoc frames are not HTML of our origin and load as before.
extern const std::string_view frame_guard_script;
// Page world: drag regions marked with the attribute "data-vendra-drag-region".
extern const std::string_view drag_region_script;
// Page world, run once after the page was loaded again because its web process ended: a short notice at the top
// (element id "zelmo-restored-notice", role status) that goes by itself after a while or on a click.
extern const std::string_view restored_notice_script;
inline constexpr const char* restored_notice_text =
    "Siden ble lastet inn på nytt fordi visningen stoppet uventet. Ulagrede felt må fylles ut igjen.";

}  // namespace zelmo::window
