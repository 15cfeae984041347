#include "screens/meta/common_debug_layer.h"

#include <gtest/gtest.h>

#include "core/ui_manager.h"
#include "engine/find_objects.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "meta_fixture.h"

namespace {

class CommonDebugLayerTest : public qmtest::ProfileAndCashTest {
 protected:
  CommonDebugLayerTest() {
    CommonDebugLayer::Load();
    Step();
    layer = engine::FindObjectOfType<CommonDebugLayer>();
  }
  ~CommonDebugLayerTest() override { engine::Time::SetTimeScale(1.0); }
  bool HasLine(const std::string& key) const {
    for (const auto& [k, v] : layer->logDict) {
      if (k == key) return true;
    }
    return false;
  }
  CommonDebugLayer* layer = nullptr;
};

TEST_F(CommonDebugLayerTest, CommandsAreMadeAndTheSpeedStaysInItsRange) {
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->panel->activeSelf());
  EXPECT_GT(layer->buttonTemplate->gameObject()->parent()->childCount(), 20);
  for (int i = 0; i < 45; ++i) layer->NextSpeed();
  EXPECT_EQ(layer->speedLevel, 40);
  EXPECT_NEAR(engine::Time::timeScale(), 20.1, 1e-9);
  for (int i = 0; i < 45; ++i) layer->PrevSpeed();
  EXPECT_NEAR(engine::Time::timeScale(), 0.1, 1e-9);
}

TEST_F(CommonDebugLayerTest, LinesArePostedClearedByPartOfTheirKeyAndErrorsAreKept) {
  ASSERT_NE(layer, nullptr);
  DEBUG::INFO("ActionTest", "one", false);
  Step();
  EXPECT_TRUE(HasLine("ActionTest"));
  DEBUG::CLEAR("Test");  // the last letters of "ActionTest"
  EXPECT_FALSE(HasLine("ActionTest"));
  DEBUG::CLEAR("e");  // every key holding an "e": "UserID", "Version", "LocalTime" ...
  EXPECT_FALSE(HasLine("LocalTime"));
  EXPECT_FALSE(HasLine("Server"));
  EXPECT_TRUE(HasLine("UDID"));

  engine::Log::Error("something broke");
  EXPECT_TRUE(HasLine("error"));
  EXPECT_FALSE(layer->panel->activeSelf());  // a logged error waits for the developer to look
  DEBUG::ERROR("thrown");
  EXPECT_TRUE(layer->panel->activeSelf());
  layer->Show();  // a show rebuilds the standard lines only
  EXPECT_FALSE(HasLine("error"));
}

}  // namespace
