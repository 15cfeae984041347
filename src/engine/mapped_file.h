#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

// A file mapped read-only into memory for one pass over it (a hash, a font's tables): no buffer to
// allocate and clear, and only the pages read are brought in. Shipped files only: a file cut short
// while it is mapped faults the reader, so a player's data is read with ReadFile.
class MappedFile {
 public:
  // nullopt when the file is missing, not a regular file, or empty.
  static std::optional<MappedFile> Open(const std::filesystem::path& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

  // Hands the mapping to a caller that unmaps it itself with Unmap (a stream closed by a library).
  std::string_view Release();
  static void Unmap(std::string_view released);

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace engine
