// Test support: a fresh temporary folder, removed with everything in it when
// the object goes, optionally the current directory for its lifetime (the
// previous one comes back first); and the whole-file helpers the tests use
// on the files in it. Host paths, bytes as they are (no line-end
// translation), the same on every OS.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skelbo2::testkit {

class TempFolder {
 public:
  enum class Enter { kNo, kYes };

  explicit TempFolder(const std::string& prefix = "skelbo2", Enter enter = Enter::kNo) {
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
  ~TempFolder() {
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A path inside the folder.
  std::string Path(const std::string& relative) const { return (path_ / relative).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// `relative` inside `folder`, with the OS's own separator between them.
inline std::string JoinPath(const std::string& folder, const std::string& relative) {
  return (std::filesystem::path(folder) / relative).string();
}

// The whole file's bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the file anew with exactly these bytes; makes its parent folders.
inline void WriteFileBytes(const std::string& host_path, std::string_view bytes) {
  const std::filesystem::path parent = std::filesystem::path(host_path).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + host_path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + host_path);
}

// Whether something (file or folder) has the name.
inline bool FileExists(const std::string& host_path) {
  std::error_code ec;
  return std::filesystem::exists(host_path, ec);
}

// Makes the folder and every folder above it that is missing.
inline void MakeFolder(const std::string& host_path) { std::filesystem::create_directories(host_path); }

// Overwrites bytes of an existing file at offset (the file grows if needed).
inline void PatchFile(const std::string& host_path, uint64_t offset, std::string_view bytes) {
  std::fstream f(host_path, std::ios::binary | std::ios::in | std::ios::out);
  if (!f) throw std::runtime_error("cannot open " + host_path);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) throw std::runtime_error("cannot patch " + host_path);
}

// Cuts (or extends with zeros) the file to size bytes.
inline void TruncateFile(const std::string& host_path, uint64_t size) {
  std::filesystem::resize_file(host_path, size);
}

}  // namespace skelbo2::testkit
