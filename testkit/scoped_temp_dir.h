// A fresh temporary folder for one test, removed with everything in it when
// the object goes; optionally the current directory for its lifetime (the
// previous one comes back first).
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace skelbo2::testkit {

class ScopedTempDir {
 public:
  enum class Enter { kNo, kYes };

  explicit ScopedTempDir(const std::string& prefix = "skelbo2", Enter enter = Enter::kNo) {
    // A fresh name: create_directory says false for one that exists already.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 100) throw std::runtime_error("cannot make a temporary folder");
      std::filesystem::path candidate = base / (prefix + "-" + std::to_string(random() % 1000000000000ULL));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
    }
    if (enter == Enter::kYes) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScopedTempDir() {
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A path inside the folder.
  std::string Path(const std::string& relative) const { return (path_ / relative).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace skelbo2::testkit
