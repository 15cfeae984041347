/*
 * Gives tests temp folders that delete themselves, and an engine data folder placed in one.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <string>

#include "engine/preferences.h"
#include "engine/storage.h"

namespace qmtest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qmtest-XXXXXX").string();
  // mkdtemp replaces the X's in the pattern itself; on failure path_ stays empty and the
  // destructor removes nothing.
  if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

ScopedDataFolder::ScopedDataFolder() {
  engine::Storage::SetPersistentDataPath(dir_.Path());
  engine::Preferences::Reload();
}

ScopedDataFolder::~ScopedDataFolder() { engine::Preferences::Reload(); }

}  // namespace qmtest
