// A file written under a temporary name and renamed into place when whole
// (the copy for the scales, the export's log): deleted when the scope ends
// unless it was renamed, so a write given up with "Default", left through
// "Quit" or cut off by an error leaves nothing behind.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/env.h"

namespace skelbo2::app {

class TemporaryFile {
 public:
  TemporaryFile(platform::Env& env, std::string name) : env_(env), name_(std::move(name)) {}
  ~TemporaryFile() {
    file.reset();  // closed first: an open file of ours would refuse the delete
    if (!renamed_) (void)env_.Delete(name_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }
  // It has its final name now: nothing to delete.
  void Renamed() { renamed_ = true; }

  std::unique_ptr<platform::File> file;  // the open file while it is written

 private:
  platform::Env& env_;
  std::string name_;
  bool renamed_ = false;
};

}  // namespace skelbo2::app
