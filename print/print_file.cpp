/*
 * Opens an existing report file for shared read-write access, asking the print-open error with the
 * file's name again while the open fails.
 */
#include "print/print_file.h"

#include "core/base_errors.h"
#include "core/asking_again.h"
#include "core/runtime.h"

namespace skelbo2::print {

std::unique_ptr<platform::File> OpenFileToPrint(std::string_view name) {
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;
  opts.share = platform::Share::kShared;
  // A missing file is not created, so the open fails and the question is asked.
  opts.disposition = platform::Disposition::kOpenExisting;
  return core::OpenAskingAgain(core::rt().env(), name, opts,
                               core::BaseErrorRaiser(core::BaseError::kPrintOpen, name));
}

}  // namespace skelbo2::print
