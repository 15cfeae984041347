#include "support/fifo_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

bool FifoWatch::Freed() const {
  std::lock_guard lock(mutex_);
  return freed_;
}

// A writer waiting in its open counts as the FIFO's writer already, so the first read tells: nothing
// yet (EAGAIN) or something is a writer, the end of the file is none. What it writes is read to its
// end (its close), so that it is not killed by a broken pipe.
void FifoWatch::FreeWriter(const std::filesystem::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  const bool writer = n > 0 || (n < 0 && errno == EAGAIN);
  if (writer) freed_ = true;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (writer && n != 0 && std::chrono::steady_clock::now() < guard) {
    pollfd wait{fd, POLLIN, 0};
    ::poll(&wait, 1, 100);
    n = ::read(fd, buffer, sizeof buffer);
  }
  ::close(fd);
}

void FifoWatch::Watch(std::chrono::milliseconds grace) {
  std::unique_lock lock(mutex_);
  if (wake_.wait_for(lock, grace, [this] { return stop_; })) return;
  while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; })) {
    for (const auto& fifo : fifos_) {
      if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        freed_ = true;
        ::close(fd);
      }
      FreeWriter(fifo);
    }
  }
}

}  // namespace qmtest
