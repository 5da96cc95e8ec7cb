// tellosaur: the game runner — headless for scripts and tests (and later in a window).
#include <iostream>

#include "apps/tellosaur/Options.h"
#include "apps/tellosaur/Runner.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = runner::parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "tellosaur: " << error << "\n" << runner::usageText();
        return 2;
    }
    if (options->help) {
        std::cout << runner::usageText();
        return 0;
    }
    return runner::run(*options);
}
