// Printer ports on Windows are the system's own devices: "LPT1" opened with
// CreateFileW is the port (or whatever the port is mapped to: a shared
// printer by "net use", a Unix path under Wine).
#include <string>

#include "platform/port_device.h"

namespace skelbo2::platform {

std::string PortDevicePath(std::string_view port, Env&) { return std::string(port); }

}  // namespace skelbo2::platform
