/*
 * Checks a file mapping as the owner of its bytes: after a move or a release the earlier holder
 * shows an empty view. Opening gives no value for an empty file, a missing one, a folder or a
 * pipe.
 */
#include "engine/mapped_file.h"

#include <gtest/gtest.h>

#include "engine/storage.h"
#include "support/fifo_watch.h"
#include "support/temp_dir.h"

namespace {

TEST(MappedFile, MapsAFilesBytesAndGivesThemBackOnce) {
  qmtest::TempDir dir;
  const std::string bytes(10000, 'm');
  ASSERT_TRUE(engine::AtomicWriteFile(dir.Path() / "f", bytes));
  ASSERT_TRUE(engine::AtomicWriteFile(dir.Path() / "empty", ""));
  auto file = engine::MappedFile::Open(dir.Path() / "f");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->bytes(), bytes);
  engine::MappedFile moved = std::move(*file);
  EXPECT_TRUE(file->bytes().empty());
  EXPECT_EQ(moved.bytes(), bytes);
  const std::string_view released = moved.Release();
  EXPECT_TRUE(moved.bytes().empty()) << "the caller unmaps it now";
  EXPECT_EQ(released, bytes);
  // Release has ended the object's ownership, so the bytes stay mapped until this call and must
  // not be read after it.
  engine::MappedFile::Unmap(released);
  EXPECT_FALSE(engine::MappedFile::Open(dir.Path() / "empty").has_value());
  EXPECT_FALSE(engine::MappedFile::Open(dir.Path() / "none").has_value());
  EXPECT_FALSE(engine::MappedFile::Open(dir.Path()).has_value()) << "a folder";
  // Opening a pipe for reading normally blocks until a writer comes, so the watch is in place
  // before Open is called.
  qmtest::FifoWatch fifos;
  ASSERT_TRUE(fifos.Make(dir.Path() / "pipe"));
  EXPECT_FALSE(engine::MappedFile::Open(dir.Path() / "pipe").has_value());
  EXPECT_FALSE(fifos.Freed()) << "the open waited for a writer of the pipe";
}

}  // namespace
