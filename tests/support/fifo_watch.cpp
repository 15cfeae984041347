#include "support/fifo_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmtest {

FifoWatch::FifoWatch(std::chrono::milliseconds grace) : thread_([this, grace] { Watch(grace); }) {}

FifoWatch::~FifoWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool FifoWatch::Make(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) return false;
  std::lock_guard lock(mutex_);
  fifos_.push_back(path);
  return true;
}

void FifoWatch::Watch(std::chrono::milliseconds grace) {
  std::unique_lock lock(mutex_);
  if (wake_.wait_for(lock, grace, [this] { return stop_; })) return;
  while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; })) {
    for (const auto& fifo : fifos_) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      freed_ = true;
      ::close(fd);
    }
  }
}

}  // namespace qmtest
