#include "platform/make_folders.h"

namespace skelbo2::platform {

void MakeFoldersFor(Env& env, std::string_view name) {
  constexpr std::string_view kSeparators = "\\/";  // both name folders on every host
  for (size_t i = name.find_first_of(kSeparators); i != std::string_view::npos;
       i = name.find_first_of(kSeparators, i + 1)) {
    const std::string_view folder = name.substr(0, i);
    const bool bare_drive = folder.size() == 2 && folder[1] == ':';
    if (folder.empty() || bare_drive) continue;
    (void)env.MakeDir(folder);  // one that exists is fine; see the header
  }
}

}  // namespace skelbo2::platform
