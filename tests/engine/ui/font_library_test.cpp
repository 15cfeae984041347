#include "engine/ui/font_library.h"

#include <gtest/gtest.h>

#include "engine/ui/font.h"
#include "support/log_recorder.h"

namespace engine {
namespace {

TEST(FontLibrary, FindsInstalledFamiliesAndRefusesSubstitutes) {
  auto dejavu = FontLibrary::FindFile("DejaVu Sans");
  ASSERT_TRUE(dejavu);
  EXPECT_NE(dejavu->find("DejaVuSans"), std::string::npos);
  // fontconfig would hand back some other face; a missing family must read as missing.
  EXPECT_FALSE(FontLibrary::FindFile("Quillmoor No Such Family"));

  qmtest::LogRecorder log;
  EXPECT_EQ(FontLibrary::Get("Quillmoor No Such Family"), Font::Default());
  EXPECT_TRUE(log.Contains("not installed"));
}

TEST(FontLibrary, NamedFaceKeepsTheDefaultFallbacksBehindIt) {
  auto display = FontLibrary::Get("DejaVu Sans:bold");
  ASSERT_TRUE(display && display->loaded());
  EXPECT_EQ(FontLibrary::Get("DejaVu Sans:bold"), display);
  EXPECT_EQ(display->fallbacks().back(), Font::Default());
  // A character only the CJK fallback holds is still provided.
  if (!Font::Default()->fallbacks().empty()) EXPECT_TRUE(display->Glyph(U'\u5B57').provided);
}

}  // namespace
}  // namespace engine
