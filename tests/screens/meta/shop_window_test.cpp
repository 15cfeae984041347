#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/scene_events.h"
#include "engine/engine.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/scroll_rect.h"
#include "core/template_kit.h"
#include "screens/meta/main_shop_dialog.h"
#include "shop_fixture.h"
#include "support/virtual_display.h"
#include "support/window_capture.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"

namespace {

bool Near(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) <= 0.08f && std::abs(a.g - b.g) <= 0.08f && std::abs(a.b - b.b) <= 0.08f;
}

// The shop, its pay sheet, the test video and the missed-purchase popup drawn by the real window over
// a background picture, written to /tmp/shots/shop/ to be looked at.
class ShopWindowTest : public qmtest::ShopTest {
 protected:
  ~ShopWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }
  void Background() {
    engine::GameObject* canvas = engine::Canvas::CreateCanvasObject("Backdrop", -100);
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Picture", canvas->transform());
    auto* rt = go->transformAs<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* image = go->AddComponent<engine::Image>();
    auto sprite = engine::ImageCodec::LoadSprite((std::filesystem::path(QM_ASSETS_DIR) / "Backgrounds" / "Map_BG_AUTUMN_1.png").string());
    if (sprite) image->SetSprite(sprite);
    else image->SetColor({0.4f, 0.7f, 0.9f, 1});
  }
  bool Shot(engine::SdlWindow& window, const std::string& name, qmtest::WindowCapture& shot) {
    std::filesystem::create_directories("/tmp/shots/shop");
    const std::string path = "/tmp/shots/shop/" + name + ".png";
    setenv("QM_DUMP_PNG", path.c_str(), 1);
    window.PollEvents();
    Step();
    const bool ok = shot.Take(window);
    unsetenv("QM_DUMP_PNG");
    return ok;
  }
};

TEST_F(ShopWindowTest, ShopPaySheetVideoAndMissedPurchase) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = engine::SdlWindow::Open(engine::SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;
  Background();
  CommonTopLayer::Load();
  TabNavigationLayer::Load();
  DesktopNativePlugin::Get().SetOnScreen(true);

  auto* shop = ui->PushDialog<MainShopDialog>(MainShopDialog::TEMPLATE_NAME);
  ASSERT_NE(shop, nullptr);
  shop->OnSceneRouted(*SceneEvents::SwitchToMainShopDialog::Create(ShiftDir::None));
  Step(60);
  qmtest::WindowCapture shot;
  ASSERT_TRUE(Shot(*window, "shop", shot));
  // The first bundle's price button is drawn in the main button's green.
  auto* buy = shop->items.at(0)->GetComponent<ShopBundleItemView>()->shopButton.Get();
  const engine::Vector2 at = qmtest::UIDriver::CenterOf(buy->gameObject());
  EXPECT_TRUE(Near(shot.At(at.x - 150, at.y), kit::Theme::Get().color("leaf")) ||
              Near(shot.At(at.x - 150, at.y), kit::Theme::Get().color("leafLight")));

  shop->gameObject()->GetComponentInChildren<engine::ScrollRect>()->SetVerticalNormalizedPosition(0.0f);
  Step(10);
  ASSERT_TRUE(Shot(*window, "shop_coins", shot));

  DesktopTestLayers::ShowPaySheet("Pile of Coins", "0.99", nullptr);
  Step(10);
  ASSERT_TRUE(Shot(*window, "pay_sheet", shot));
  DesktopTestLayers::HideAll();

  DesktopTestLayers::ShowRewardedVideo(nullptr);
  StepSeconds(2);
  ASSERT_TRUE(Shot(*window, "test_video", shot));
  DesktopTestLayers::HideAll();
  DesktopTestLayers::ShowBanner(140);
  Step(5);
  ASSERT_TRUE(Shot(*window, "banner", shot));
  DesktopTestLayers::HideAll();

  Order order;
  order.orderId = "shot-1";
  order.prodId = "com.quillmoor.bundle2";
  EventManager::GlobalSend(SceneEvents::OpenShippingDialog::Create({order}));
  Step(40);
  ASSERT_TRUE(Shot(*window, "missed_purchase", shot));
}

}  // namespace
