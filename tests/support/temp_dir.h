#pragma once

#include <filesystem>

namespace qmtest {

// A fresh folder under the system temp folder, removed with everything in it when this dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points the engine's data folder at a fresh temp folder (and resets the preferences) while it lives.
class ScopedDataFolder {
 public:
  ScopedDataFolder();
  ~ScopedDataFolder();
  const std::filesystem::path& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
};

}  // namespace qmtest
