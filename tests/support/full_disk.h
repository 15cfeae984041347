#pragma once

#include <filesystem>
#include <memory>

#include "core/file_util_ex.h"
#include "engine/storage.h"

namespace qmtest {

// A disk that refuses every write while it is full, the way a full disk or a read-only folder does:
// nothing is written, the old files stay. Header-only so that it serves every layer from core up.
// Dying, it empties the disk and forgets the refused saves, so the next test starts clean.
class FullDisk {
 public:
  explicit FullDisk(bool full = true) : state_(std::make_shared<State>(State{full, 0})) {
    engine::SetWriteRefusalHookForTesting([state = state_](const std::filesystem::path&) {
      if (state->full) ++state->refusals;
      return state->full;
    });
  }
  ~FullDisk() {
    engine::SetWriteRefusalHookForTesting(nullptr);
    FileUtilEx::ForgetFailedSavesForTesting();
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  void SetFull(bool full) { state_->full = full; }
  // Writes refused so far.
  int Refusals() const { return state_->refusals; }

 private:
  struct State {
    bool full;
    int refusals;
  };
  std::shared_ptr<State> state_;
};

}  // namespace qmtest
