#include <exception>
#include <iostream>

#include "app/run.h"

int main(int argc, char** argv) {
    try {
        return zelmo::run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "zelmo-intern: oppstarten mislyktes: " << e.what() << "\n";
        return 1;
    }
}
