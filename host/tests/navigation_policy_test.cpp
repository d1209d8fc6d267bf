// Where the window's page may go, and what goes to the system's browser instead.
#include <gtest/gtest.h>

#include "shell/navigation_policy.h"

namespace zelmo::shell {
namespace {

TEST(NavigationPolicy, NothingLeavesOurOrigin) {
    struct row {
        const char* target;
        bool new_window;
        bool followed_link;
        bool load;
        bool open_outside;
        bool download = false;
    };
    const std::vector<row> rows = {
        {"zelmo://localhost/index.html#/skip/1", false, false, true, false},
        {"zelmo://localhost", false, true, true, false},
        {"about:blank", false, false, true, false},
        {"blob:zelmo://localhost/7f0c", false, false, true, false},
        {"zelmo://localhost.evil.example/", false, true, false, false},
        {"zelmo://other/index.html", false, false, false, false},
        {"blob:https://evil.example/1", false, false, false, false},
        {"https://example.com/", false, true, false, true},
        {"http://example.com/", false, false, false, false},  // a script's own assignment: nothing
        {"https://example.com/", true, false, false, true},   // a new window always goes out
        {"zelmo://localhost/index.html", true, false, false, false},
        {"file:///etc/passwd", false, true, false, false},
        {"data:text/html,hei", true, false, false, false},
        {"data:text/plain,hei", false, false, false, false},       // a script's own assignment: nothing
        {"data:text/plain,hei", false, true, false, false, true},  // a followed link: saved as a download
        {"javascript:alert(1)", true, true, false, false},
        {"mailto:a@example.com", false, true, false, true},  // a plain click on a mail or phone link
        {"tel:+4712345678", false, true, false, true},
        {"tel:+4712345678", false, false, false, false},  // a script's own assignment: nothing
        {"mailto:a@example.com", true, false, false, true},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.target);
        auto v = decide_navigation("zelmo://localhost", r.target, r.new_window, r.followed_link);
        EXPECT_EQ(v.load, r.load);
        EXPECT_EQ(v.open_outside, r.open_outside);
        EXPECT_EQ(v.download, r.download);
    }
}

}  // namespace
}  // namespace zelmo::shell
