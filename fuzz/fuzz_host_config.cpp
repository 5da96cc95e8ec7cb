// fuzz_host_config: the desktop host's settings file as anyone may write it: it reads, or is
// refused with the key it failed on; what reads holds only values of the kinds allowed.
#include <cmath>
#include <string>

#include "fuzz/FuzzInput.h"
#include "host/desktop/DesktopHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    std::string error;
    std::optional<host::DesktopHostConfig> config =
        host::DesktopHostConfig::fromText(fuzzing::text(data, size), &error);
    if (!config) {
        require(!error.empty(), "a refused file without a reason");
        return 0;
    }
    require(!config->remoteFetchAfter || (std::isfinite(*config->remoteFetchAfter) && *config->remoteFetchAfter >= 0),
            "a fetch time that is no time");
    for (const host::AdBehaviour& ad : config->ads)
        require(std::isfinite(ad.after) && ad.after >= 0 && std::isfinite(ad.watch) && ad.watch >= 0,
                "an ad time that is no time");
    return 0;
}
