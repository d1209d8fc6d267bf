// The window test programs' entry: GoogleTest on the display that with_display.sh made.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <iostream>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::cerr << "window tests need a display\n";
        return 1;
    }
    return RUN_ALL_TESTS();
}
