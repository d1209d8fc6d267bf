#pragma once
// A close request offered to the page, which may keep the window open to ask about unsaved changes first.
//
// The offer is a script the page runs (the close-requested event). A page that runs script at all runs it within
// milliseconds; one that has not run it after unanswered_close_limit runs no script any more (caught in a loop) and
// would hold the window open for good: its web process is ended and the window closes without it. Once the page
// has run an offer, what it does with the request is its own (its question may wait for the user as long as it
// takes).
//
// World: GTK main loop.
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zelmo::window {

inline constexpr std::chrono::seconds unanswered_close_limit{10};

class close_offer {
public:
    // `close_hung`: closes the window of a page that took no offer in time.
    explicit close_offer(std::function<void()> close_hung);
    ~close_offer();
    close_offer(const close_offer&) = delete;
    close_offer& operator=(const close_offer&) = delete;

    // Runs `script` in the page of `view`; the limit runs from the oldest offer the page has not yet run.
    void offer(WebKitWebView* view, const std::string& script);

private:
    struct pending;
    std::shared_ptr<pending> pending_;
};

}  // namespace zelmo::window
