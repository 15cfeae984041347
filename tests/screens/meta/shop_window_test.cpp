#include <gtest/gtest.h>

#include "core/scene_events.h"
#include "engine/ui/scroll_rect.h"
#include "core/template_kit.h"
#include "screens/meta/main_shop_dialog.h"
#include "shop_fixture.h"
#include "support/shot_window.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"

namespace {

// The shop, its pay sheet, the test video and the missed-purchase popup drawn by the real window over
// a background picture, written to shots/shop/ in the build folder to be looked at.
class ShopWindowTest : public qmtest::ShopTest {};

TEST_F(ShopWindowTest, ShopPaySheetVideoAndMissedPurchase) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("shop"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  qmtest::BackdropPicture("Map_BG_AUTUMN_1");
  CommonTopLayer::Load();
  TabNavigationLayer::Load();
  DesktopNativePlugin::Get().SetOnScreen(true);

  auto* shop = ui->PushDialog<MainShopDialog>(MainShopDialog::TEMPLATE_NAME);
  ASSERT_NE(shop, nullptr);
  shop->OnSceneRouted(*SceneEvents::SwitchToMainShopDialog::Create(ShiftDir::None));
  Step(60);
  qmtest::WindowCapture shot;
  ASSERT_TRUE(shots.Take("shop", shot));
  // The first bundle's price button is drawn in the main button's green.
  auto* buy = shop->items.at(0)->GetComponent<ShopBundleItemView>()->shopButton.Get();
  const engine::Vector2 at = qmtest::UIDriver::CenterOf(buy->gameObject());
  EXPECT_TRUE(qmtest::ColorsNear(shot.At(at.x - 150, at.y), kit::Theme::Get().color("leaf")) ||
              qmtest::ColorsNear(shot.At(at.x - 150, at.y), kit::Theme::Get().color("leafLight")));

  shop->gameObject()->GetComponentInChildren<engine::ScrollRect>()->SetVerticalNormalizedPosition(0.0f);
  Step(10);
  ASSERT_TRUE(shots.Take("shop_coins", shot));

  DesktopTestLayers::ShowPaySheet("Pile of Coins", "0.99", nullptr);
  Step(10);
  ASSERT_TRUE(shots.Take("pay_sheet", shot));
  DesktopTestLayers::HideAll();

  DesktopTestLayers::ShowRewardedVideo(nullptr);
  StepSeconds(2);
  ASSERT_TRUE(shots.Take("test_video", shot));
  DesktopTestLayers::HideAll();
  DesktopTestLayers::ShowBanner(140);
  Step(5);
  ASSERT_TRUE(shots.Take("banner", shot));
  DesktopTestLayers::HideAll();

  Order order;
  order.orderId = "shot-1";
  order.prodId = "com.quillmoor.bundle2";
  EventManager::GlobalSend(SceneEvents::OpenShippingDialog::Create({order}));
  Step(40);
  ASSERT_TRUE(shots.Take("missed_purchase", shot));
}

}  // namespace
