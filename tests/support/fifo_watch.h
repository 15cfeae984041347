#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace qmtest {

// FIFOs made in files' places, and a watch that frees a reader that waits on one for good: from
// `grace` on it opens each FIFO for writing without blocking (which succeeds only while a reader has
// it open) and closes it again, so the stuck reader sees an empty file and the test goes on to fail
// rather than hang. Freed() says whether any reader had to be freed. The watch stops with the object.
class FifoWatch {
 public:
  explicit FifoWatch(std::chrono::milliseconds grace = std::chrono::seconds(5));
  ~FifoWatch();
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  // Makes a FIFO at path (its folder must exist); false when it cannot.
  [[nodiscard]] bool Make(const std::filesystem::path& path);
  bool Freed() const { return freed_; }

 private:
  void Watch(std::chrono::milliseconds grace);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::vector<std::filesystem::path> fifos_;
  std::atomic<bool> freed_ = false;
  std::thread thread_;
};

}  // namespace qmtest
