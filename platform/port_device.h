// The device behind a printer port name, as Env::Open takes it.
//
//   port          Linux                                  Windows
//   "LPT1".."LPT6"  $SKELBO2_LPTn, else /dev/lp0../dev/lp5   the device itself ("LPT1")
//   "COM1".."COM4"  $SKELBO2_COMn, else /dev/ttyS0..ttyS3    the device itself ("COM1")
//
// On Windows the system maps the device names (under Wine: the prefix's
// registry, HKLM\Software\Wine\Ports, names any Unix path for LPTn and COMn).
// The environment is read through env, so tests point a port at a file.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::platform {

class Env;

// port is upper case, "LPT1".."LPT6" or "COM1".."COM4".
std::string PortDevicePath(std::string_view port, Env& env);

}  // namespace skelbo2::platform
