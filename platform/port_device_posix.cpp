// Printer ports on Linux: the device each port stands for is set in the
// environment, so a shop names its own (a USB printer's /dev/usb/lp0, a
// serial adapter) and a test a file.
#include <string>

#include "platform/env.h"
#include "platform/port_device.h"

namespace skelbo2::platform {

std::string PortDevicePath(std::string_view port, Env& env) {
  const std::string p(port);
  if (auto v = env.GetEnv("SKELBO2_" + p); v && !v->empty()) return *v;
  const int n = p.back() - '1';
  return (p.starts_with("LPT") ? "/dev/lp" : "/dev/ttyS") + std::to_string(n);
}

}  // namespace skelbo2::platform
