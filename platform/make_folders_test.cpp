/*
 * Tests MakeFoldersFor against a recorder that logs each folder asked for and creates none, so no
 * disk is touched.
 */
#include "platform/make_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/env_wrapper.h"

namespace skelbo2::platform {
namespace {

// Records the folders asked for and makes none.
class FolderRecorder : public EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  // Reporting success lets the walk continue to the deeper folders.
  Status MakeDir(std::string_view name) override {
    made.emplace_back(name);
    return Status::Ok();
  }
  std::vector<std::string> made;
};

TEST(MakeFoldersFor, EveryFolderOnTheWayOutermostFirst) {
  struct Case {
    std::string_view name;
    std::vector<std::string> folders;
  };
  // A name without a separator asks for nothing, a leading separator skips the empty part, and
  // "C:" counts as a drive only at the start.
  const Case cases[] = {
      {"TX.TXT", {}},
      {"TXT\\ABC.TXT", {"TXT"}},
      {"TXT\\LRMS\\TX.TXT", {"TXT", "TXT\\LRMS"}},
      {"TXT\\a/b.TXT", {"TXT", "TXT\\a"}},
      {"C:\\Program Files\\DibalCOM\\TX.TXT", {"C:\\Program Files", "C:\\Program Files\\DibalCOM"}},
      {"\\TMP\\X", {"\\TMP"}},
      {"TXT\\C:\\X", {"TXT", "TXT\\C:"}},  // only a drive at the start is one
  };
  for (const Case& c : cases) {
    // Each case gets a fresh recorder so lists don't accumulate.
    FolderRecorder env(Env::Default());
    MakeFoldersFor(env, c.name);
    EXPECT_EQ(env.made, c.folders) << c.name;
  }
}

}  // namespace
}  // namespace skelbo2::platform
