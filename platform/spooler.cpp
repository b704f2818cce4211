// The parts of the spooler interface that are the same on every OS.
#include <string>

#include "platform/cp852.h"
#include "platform/spooler.h"

namespace skelbo2::platform {

bool IsPortOrReservedName(std::string_view name) {
  if (name.find(';') != std::string_view::npos) return true;
  if (name.size() < 4) return false;
  std::string head;
  for (size_t i = 0; i < 4; ++i) head.push_back(AsciiUpper(name[i]));
  if (head == "LPT1" || head == "LPT2" || head == "LPT3" || head == "LPT4" || head == "LPT5" || head == "LPT6")
    return true;
  return head == "COM1" || head == "COM2" || head == "COM3" || head == "COM4";
}

bool Spooler::CouldBePrinterName(std::string_view name) {
  return name.find_first_of("\\/: ") == std::string_view::npos;
}

}  // namespace skelbo2::platform
