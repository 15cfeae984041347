#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace qmtest {

// FIFOs made in files' places, and a watch that frees a reader or a writer that waits on one for
// good: from `grace` on it opens each FIFO for writing without blocking (which succeeds only while a
// reader has it open) and closes it again, so a stuck reader sees an empty file, and opens it for
// reading, taking what a stuck writer writes, so the test goes on to fail rather than hang. Freed()
// says whether anyone had to be freed. The watch stops with the object.
class FifoWatch {
 public:
  explicit FifoWatch(std::chrono::milliseconds grace = std::chrono::seconds(5));
  ~FifoWatch();
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  // Makes a FIFO at path (its folder must exist); false when it cannot.
  [[nodiscard]] bool Make(const std::filesystem::path& path);
  // Waits for a sweep under way, which may be freeing someone this moment.
  bool Freed() const;

 private:
  void Watch(std::chrono::milliseconds grace);
  void FreeWriter(const std::filesystem::path& fifo);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::vector<std::filesystem::path> fifos_;
  bool freed_ = false;
  std::thread thread_;
};

}  // namespace qmtest
