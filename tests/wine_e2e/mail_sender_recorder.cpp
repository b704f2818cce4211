// Stands in for the mail sender blat.exe (copied under that name into the
// company directory): records how it was started and takes a while, like a
// sender talking to a mail server.
//
// Writes into its current folder:
//   blat.args   its arguments after the program name, as the C runtime's
//               parser splits the command line (wmain), one per line in UTF-8;
//   blat.ended  written last, the Unix time in milliseconds at which it ends
//               (so the caller can tell that whoever ran it waited for it).
// It lives for SKELBO2_TEST_MAIL_MS milliseconds (2000 when unset) between
// the two. Exit code 0, or 1 when a file could not be written.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/wine_e2e/wine_e2e_helpers.h"

int wmain(int argc, wchar_t** argv) {
  using namespace skelbo2::wine_e2e;
  std::string args;
  for (int i = 1; i < argc; ++i) args += Utf8(argv[i]) + "\n";
  if (!WriteWholeFile(L"blat.args", args)) return 1;

  const char* ms = std::getenv("SKELBO2_TEST_MAIL_MS");
  ::Sleep(ms ? static_cast<DWORD>(std::atoi(ms)) : 2000);
  return WriteWholeFile(L"blat.ended", std::to_string(UnixMilliseconds()) + "\n") ? 0 : 1;
}
