#include "bridge/bridge_host.h"

#include <cstdlib>

namespace quillo::bridge {

dispatch::HostServices makeBridgeServices(
    std::function<void(const std::string&, const Json&)> emit) {
  dispatch::HostServices services;
  services.createCompareWindow = [](const std::string&) -> Result<Unit> {
    return fail("quillo-bridge 不显示窗口");
  };
  services.emitEvent = std::move(emit);
  // Tests read and open a loopback download page instead of the product's.
  if (const char* page = std::getenv("QUILLO_DOWNLOAD_PAGE"); page != nullptr && *page != '\0') {
    services.downloadPage = page;
  }
  return services;
}

}  // namespace quillo::bridge
