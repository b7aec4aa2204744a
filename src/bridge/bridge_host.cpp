#include "bridge/bridge_host.h"

namespace quillo::bridge {

dispatch::HostServices makeBridgeServices(
    std::function<void(const std::string&, const Json&)> emit) {
  dispatch::HostServices services;
  services.createCompareWindow = [](const std::string&) -> Result<Unit> {
    return fail("quillo-bridge 不显示窗口");
  };
  services.emitEvent = std::move(emit);
  return services;
}

}  // namespace quillo::bridge
