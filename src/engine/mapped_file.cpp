/*
 * Maps a whole regular file read-only and ties the mapping to one owner: a move empties its
 * source, and destruction or assignment unmaps what is still held unless Release gave it away.
 */
#include "engine/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace engine {

std::optional<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
  // Not blocking: a FIFO in a file's place would wait for a writer before the check below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  void* data = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // The mapping stays valid after the descriptor is closed, so the object need not hold one.
    data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (data == MAP_FAILED) return std::nullopt;
  return MappedFile(data, static_cast<std::size_t>(st.st_size));
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // The old mapping goes first, or overwriting the fields would leak it.
    Unmap(Release());
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() { Unmap(Release()); }

std::string_view MappedFile::Release() {
  const std::string_view released = bytes();
  data_ = nullptr;
  size_ = 0;
  return released;
}

void MappedFile::Unmap(std::string_view released) {
  // An empty view, as left by a move or Release, is skipped: munmap rejects a zero length.
  if (!released.empty()) ::munmap(const_cast<char*>(released.data()), released.size());
}

}  // namespace engine
