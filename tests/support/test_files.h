// Files for tests: a temporary folder of their own and a file's bytes. The same
// on both builds (natively and for Windows under Wine).
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace sbrep::testing {

// Removes `path` and everything below it, first giving back what a test may
// have taken away from it: write and search permission of folders, the
// read-only attribute of files (Windows). Symbolic links are removed, never
// followed. Nothing is reported: a clean-up must not fail a test.
inline void RemoveTree(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const auto make_removable = [](const fs::path& at, const auto& self) -> void {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(at, error);
    if (error || fs::is_symlink(status)) return;
    const bool folder = fs::is_directory(status);
    fs::permissions(at, folder ? fs::perms::owner_all : fs::perms::owner_write,
                    fs::perm_options::add, error);
    if (!folder) return;
    for (fs::directory_iterator entry(at, error), end; !error && entry != end;
         entry.increment(error)) {
      self(entry->path(), self);
    }
  };
  make_removable(path, make_removable);
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// A fresh folder below the system's temporary folder (or another), removed
// afterwards with everything in it (RemoveTree).
class TempDir {
 public:
  // `prefix` (UTF-8) begins the folder's name; a name with Chinese in it makes
  // every path below it cross the narrow text conversion. `base` is where the
  // folder is made. Throws std::filesystem::filesystem_error when no folder
  // can be made.
  explicit TempDir(std::string_view prefix = "sbrep-test-",
                   const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    namespace fs = std::filesystem;
    std::random_device random;
    for (;;) {
      const std::string name = std::string(prefix) + std::to_string(random() % 1000000000u);
      path_ = base / fs::path(std::u8string(name.begin(), name.end()));
      if (fs::create_directory(path_)) break;
    }
  }
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace sbrep::testing
