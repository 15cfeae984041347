#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "e2e/journey_fixture.h"
#include "engine/resources.h"
#include "engine/ui/canvas.h"
#include "platform/desktop/desktop_test_layers.h"
#include "ui/back_blur.h"
#include "ui/dynamic_mask.h"
#include "ui/guide_layer.h"
#include "ui/main_waiting_dialog.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_window.h"
#include "engine/storage.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_system.h"
#include "server/server_fixture.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"
#include "support/ui_driver.h"

namespace {

// The game in windows of four shapes: the hall and a puzzle are fitted whole inside each (the
// smaller ratio wins), the rest shows the skin going on past the canvas as its edge (never the flat
// clear colour, never a copy of the skin), nothing of the puzzle lies outside the canvas, and the skin shows behind the puzzle where
// the canvas has no item, lined up with it, in every frame after a resize (not only the first one
// drawn). The frames go to shots/window_sizes/
// in the build folder to be looked at.
class WindowSizesTest : public qmtest::JourneyFixture {
 protected:
  ~WindowSizesTest() override {
    Close();
    engine::Screen::SetSize(1080, 1920);
  }
  // The game started against our server (kept in `server_`) and stepped to the hall.
  void StartToTheHall() {
    server_ = std::make_unique<qmtest::ServerFixture>(
        qmtest::ServerFixture::kKey, [](qmserver::ServerOptions& o) { o.otaPath = QM_BINARY_DIR "/ota"; });
    ASSERT_TRUE(server_->ok);
    UseOrigin("http://127.0.0.1:" + std::to_string(server_->server->port()));
    Boot();
    ASSERT_GT(StepToHall(), 0) << Where();
  }
  std::unique_ptr<qmtest::ServerFixture> server_;
};

TEST_F(WindowSizesTest, TheCanvasFitsWholeInsideEveryWindowShape) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("window_sizes"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  const engine::Color bars(0.2f, 0.6f, 0.3f, 1.0f);
  shots.window().SetClearColor(bars);
  ASSERT_NO_FATAL_FAILURE(StartToTheHall());
  EnterFromHall();
  ASSERT_TRUE(WaitFor(qmtest::kPuzzle, 10.0)) << Where();
  StepSeconds(2.5);
  // The skin shown (the default one on a fresh start), to compare the window's pixels with.
  std::string error;
  auto bytes = engine::ReadFile(engine::Storage::StreamingAssetsPath() / "Backgrounds" / "Map_BG_YELLOWFLOWER_1.png");
  ASSERT_TRUE(bytes);
  engine::DecodedImage skin;
  ASSERT_TRUE(engine::ImageCodec::Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), &skin, &error))
      << error;
  ASSERT_EQ(skin.width, 1080);
  ASSERT_EQ(skin.height, 1920);
  auto skinAt = [&](float x, float y) {
    return engine::UnpackColor(
        skin.pixels[static_cast<std::size_t>(y + 960.0f) * 1080 + static_cast<std::size_t>(x + 540.0f)]);
  };
  // Canvas points that no visible item of any canvas covers: there the skin itself shows.
  auto uncovered = [] {
    std::vector<engine::Rect> items;
    for (const engine::DrawEntry& e : engine::UISystem::BuildDrawList()) {
      if (e.graphic->color().a * engine::CanvasGroup::InheritedAlpha(e.graphic->gameObject()) < 0.01f) continue;
      auto* rt = e.graphic->gameObject()->transformAs<engine::RectTransform>();
      if (!rt) continue;
      const engine::Rect world = rt->worldRect();
      auto canvas = [](engine::Vector2 w) {
        return qmtest::UIDriver::ScreenToCanvas(engine::Screen::WorldToScreen(w));
      };
      const engine::Vector2 a = canvas(world.min()), b = canvas(world.max());
      items.emplace_back(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    std::vector<engine::Vector2> points;
    for (float y = -800; y <= 800; y += 80) {
      for (float x = -480; x <= 480; x += 60) {
        const engine::Vector2 p(x, y);
        if (std::none_of(items.begin(), items.end(), [&](const engine::Rect& r) { return r.Contains(p); }))
          points.push_back(p);
      }
    }
    return points;
  };

  const struct { int width, height; } sizes[] = {{540, 960}, {720, 1280}, {1000, 600}, {400, 960}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    shots.window().Resize(size.width, size.height);
    StepSeconds(0.5);
    // A frame drawn before the one looked at: the fault showed from the second frame on.
    qmtest::WindowCapture first;
    ASSERT_TRUE(first.Take(shots.window()));
    qmtest::WindowCapture shot;
    ASSERT_TRUE(shots.Take("puzzle-" + name, shot));
    ASSERT_EQ(shot.width, size.width);
    ASSERT_EQ(shot.height, size.height);
    EXPECT_TRUE(qmtest::LooksDrawn(shot, 64));

    const engine::Rect area = engine::CanvasScaler::FittedArea(
        engine::Vector2(static_cast<float>(size.width), static_cast<float>(size.height)));
    auto pixel = [&](int x, int y) {
      return engine::UnpackColor(shot.pixels[static_cast<std::size_t>(y) * shot.width + x]);
    };
    // Beside or above the canvas: the skin goes on as its edge at the canvas's edge (one picture,
    // nothing twice, nothing turned over); inside it, by its corners: the game.
    const float k = area.width / 1080.0f;
    auto skinGoingOn = [&](float x, float y) {
      return skinAt(std::clamp((x - area.xMin()) / k - 540.0f, -539.0f, 539.0f),
                    std::clamp((y - area.yMin()) / k - 960.0f, -959.0f, 959.0f));
    };
    std::vector<std::pair<int, int>> beside;
    for (int i = 1; i <= 9; ++i) {
      if (area.xMin() >= 8) {
        beside.emplace_back(static_cast<int>(area.xMin() * i / 10), size.height * i / 10);
        beside.emplace_back(size.width - 1 - static_cast<int>(area.xMin() * i / 10), size.height * i / 10);
      }
      if (area.yMin() >= 8) {
        beside.emplace_back(size.width * i / 10, static_cast<int>(area.yMin() * i / 10));
        beside.emplace_back(size.width * i / 10, size.height - 1 - static_cast<int>(area.yMin() * i / 10));
      }
    }
    std::size_t skinBeside = 0;
    for (const auto& [x, y] : beside) {
      EXPECT_FALSE(qmtest::ColorsNear(pixel(x, y), bars, 0.02f)) << x << "," << y << " shows the flat bar colour";
      skinBeside += qmtest::ColorsNear(pixel(x, y), skinGoingOn(x + 0.5f, y + 0.5f), 0.1f) ? 1 : 0;
    }
    EXPECT_GE(skinBeside * 10, beside.size() * 9)
        << skinBeside << " of " << beside.size() << " points beside show the skin";
    EXPECT_FALSE(
        qmtest::ColorsNear(pixel(static_cast<int>(area.xMin()) + 3, static_cast<int>(area.yMax()) - 3), bars, 0.02f));
    EXPECT_FALSE(
        qmtest::ColorsNear(pixel(static_cast<int>(area.xMax()) - 3, static_cast<int>(area.yMin()) + 3), bars, 0.02f));
    // A point may fall on a thin stroke of the picture that scaling blurs: nearly all must agree.
    const std::vector<engine::Vector2> sky = uncovered();
    ASSERT_GE(sky.size(), 20u);
    std::size_t skinShown = 0;
    for (const engine::Vector2& p : sky)
      skinShown += qmtest::ColorsNear(shot.At(p.x, p.y), skinAt(p.x, p.y), 0.1f) ? 1 : 0;
    EXPECT_GE(skinShown * 20, sky.size() * 19) << skinShown << " of " << sky.size() << " free points show the skin";
    // Every label and button of the puzzle lies inside the canvas.
    for (const auto& o : qmtest::Overlaps()) EXPECT_NE(o.second, "(off the canvas)") << o.first;
  }
}

// A pop-up's blurred backdrop spans the fitted canvas exactly at every window shape, opened there or
// carried through a resize: away from the pop-up's panel, each point of the canvas shows the hall
// that was there, dimmed by one factor and smeared, never black and never another part of the hall.
TEST_F(WindowSizesTest, PopupBackdropCoversTheFittedCanvasAtEveryShape) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("window_sizes"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  ASSERT_NO_FATAL_FAILURE(StartToTheHall());
  StepSeconds(3.0);  // the hall's opening animations are over

  // The mean colour of the hall around a canvas point, over about a block of the blur.
  auto smeared = [](const qmtest::WindowCapture& shot, engine::Vector2 p) {
    float r = 0, g = 0, b = 0;
    int n = 0;
    for (float dy = -30; dy <= 30; dy += 10) {
      for (float dx = -30; dx <= 30; dx += 10) {
        const engine::Color c = shot.At(p.x + dx, p.y + dy);
        r += c.r;
        g += c.g;
        b += c.b;
        ++n;
      }
    }
    return engine::Color(r / static_cast<float>(n), g / static_cast<float>(n), b / static_cast<float>(n), 1.0f);
  };
  auto openSettings = [&] {
    EXPECT_TRUE(StepUntil([&] { return TopBarButton("SettingSlot") != nullptr; })) << Where();
    driver.Tap(qmtest::UIDriver::CenterOf(TopBarButton("SettingSlot")));
    EXPECT_TRUE(WaitFor("Main_Setting_Dialog")) << Where();
    StepSeconds(1.0);
  };
  // Away from the panel and below the top bar, the pop-up's frame is the hall's dimmed by one
  // factor (fitted over every point), point by point.
  auto backdropMatches = [&](const qmtest::WindowCapture& hall, const qmtest::WindowCapture& popup) {
    engine::GameObject* panel = Top() ? Top()->gameObject()->FindChild("Panel") : nullptr;
    ASSERT_NE(panel, nullptr) << Where();
    const engine::Rect world = panel->transformAs<engine::RectTransform>()->worldRect();
    const engine::Vector2 a = qmtest::UIDriver::ScreenToCanvas(engine::Screen::WorldToScreen(world.min()));
    const engine::Vector2 b = qmtest::UIDriver::ScreenToCanvas(engine::Screen::WorldToScreen(world.max()));
    std::vector<std::pair<engine::Color, engine::Color>> samples;
    for (float y = -900; y <= 700; y += 50) {
      for (float x = -500; x <= 500; x += 50) {
        if (x > a.x - 60 && x < b.x + 60 && y > a.y - 60 && y < b.y + 60) continue;
        samples.emplace_back(smeared(hall, {x, y}), popup.At(x, y));
      }
    }
    ASSERT_GE(samples.size(), 40u);
    double hh = 0, ph = 0;
    for (const auto& [h, p] : samples) {
      hh += h.r * h.r + h.g * h.g + h.b * h.b;
      ph += p.r * h.r + p.g * h.g + p.b * h.b;
    }
    const float shade = hh > 0 ? static_cast<float>(ph / hh) : 0.0f;
    EXPECT_GT(shade, 0.15f);
    EXPECT_LT(shade, 0.9f);
    std::size_t near = 0;
    for (const auto& [h, p] : samples) near += qmtest::ColorsNear(p, h * engine::Color(shade, shade, shade, 1), 0.1f);
    EXPECT_GE(near * 10, samples.size() * 9) << near << " of " << samples.size() << " points show the hall behind";
  };

  const struct { int width, height; } sizes[] = {{540, 960}, {432, 768}, {1000, 600}, {1920, 1080}, {400, 960}};
  std::map<std::string, qmtest::WindowCapture> halls;
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    shots.window().Resize(size.width, size.height);
    StepSeconds(0.5);
    ASSERT_TRUE(shots.Take("hall-" + name, halls[name]));
    openSettings();
    qmtest::WindowCapture popup;
    ASSERT_TRUE(shots.Take("settings-" + name, popup));
    ASSERT_NO_FATAL_FAILURE(backdropMatches(halls[name], popup));
    driver.PressBack();
    ASSERT_TRUE(StepUntil([&] { return TopName() == qmtest::kHall; })) << Where();
    StepSeconds(0.5);
  }
  // Opened in one shape, then the window changes shape under it.
  shots.window().Resize(540, 960);
  StepSeconds(0.5);
  openSettings();
  for (const char* name : {"1000x600", "400x960"}) {
    SCOPED_TRACE(std::string("resized to ") + name);
    const auto& hall = halls[name];
    shots.window().Resize(hall.width, hall.height);
    StepSeconds(0.5);
    qmtest::WindowCapture popup;
    ASSERT_TRUE(shots.Take(std::string("settings-resized-") + name, popup));
    ASSERT_NO_FATAL_FAILURE(backdropMatches(hall, popup));
  }
}

// A pop-up over a pop-up (the cash balance's rules) dims what lies behind it once, as one pop-up
// does: the hall shows as it did under the first pop-up, and beside the canvas the world dims with
// it, once. Twice over, the hall went nearly black.
TEST_F(WindowSizesTest, APopupOverAPopupDimsTheScreensBehindItOnce) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("window_sizes"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  ASSERT_NO_FATAL_FAILURE(StartToTheHall());
  StepSeconds(3.0);

  // Mean brightness over canvas points below the top bar and outside `avoid` (canvas rectangles,
  // with a margin).
  auto brightness = [](const qmtest::WindowCapture& shot, const std::vector<engine::Rect>& avoid) {
    double sum = 0;
    int n = 0;
    for (float y = -900; y <= 700; y += 25) {
      for (float x = -500; x <= 500; x += 25) {
        if (std::any_of(avoid.begin(), avoid.end(), [&](const engine::Rect& r) {
              return x > r.xMin() - 40 && x < r.xMax() + 40 && y > r.yMin() - 40 && y < r.yMax() + 40;
            }))
          continue;
        const engine::Color c = shot.At(x, y);
        sum += (c.r + c.g + c.b) / 3.0;
        ++n;
      }
    }
    return n > 0 ? sum / n : 0.0;
  };
  // Mean brightness of the window's columns (or rows) beside the canvas.
  auto beside = [](const qmtest::WindowCapture& shot) {
    const engine::Rect area = engine::CanvasScaler::FittedArea(
        engine::Vector2(static_cast<float>(shot.width), static_cast<float>(shot.height)));
    double sum = 0;
    int n = 0;
    for (int y = 0; y < shot.height; y += 7) {
      for (int x = 0; x < shot.width; x += 7) {
        if (area.Contains(engine::Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))) continue;
        const engine::Color c = engine::UnpackColor(shot.pixels[static_cast<std::size_t>(y) * shot.width + x]);
        sum += (c.r + c.g + c.b) / 3.0;
        ++n;
      }
    }
    return n > 0 ? sum / n : -1.0;
  };
  auto panelOf = [](GameDialogBase* dialog) {
    engine::GameObject* panel = dialog ? dialog->gameObject()->FindChild("Panel") : nullptr;
    if (!panel) return engine::Rect();
    const engine::Rect world = panel->transformAs<engine::RectTransform>()->worldRect();
    const engine::Vector2 a = qmtest::UIDriver::ScreenToCanvas(engine::Screen::WorldToScreen(world.min()));
    const engine::Vector2 b = qmtest::UIDriver::ScreenToCanvas(engine::Screen::WorldToScreen(world.max()));
    return engine::Rect::MinMax(a.x, a.y, b.x, b.y);
  };

  const struct { int width, height; } sizes[] = {{1000, 600}, {540, 960}, {400, 960}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    shots.window().Resize(size.width, size.height);
    StepSeconds(0.5);
    qmtest::WindowCapture hall, cash, rules;
    ASSERT_TRUE(shots.Take("hall-" + name, hall));
    ASSERT_TRUE(TapButton("CashButton")) << Where();
    ASSERT_TRUE(WaitFor("Cash_Balance_Dialog")) << Where();
    StepSeconds(1.0);
    ASSERT_TRUE(shots.Take("cash-balance-" + name, cash));
    const engine::Rect cashPanel = panelOf(Top());
    ASSERT_GT(cashPanel.width, 0.0f) << Where();
    ASSERT_TRUE(TapButton("RuleButton")) << Where();
    ASSERT_TRUE(WaitFor("Common_Rule_Dialog")) << Where();
    StepSeconds(1.0);
    ASSERT_TRUE(shots.Take("cash-balance-rules-" + name, rules));
    const engine::Rect rulesPanel = panelOf(Top());
    ASSERT_GT(rulesPanel.width, 0.0f) << Where();

    // Away from both panels: the hall as the first pop-up showed it, dimmed once.
    const double hallLight = brightness(hall, {cashPanel, rulesPanel});
    const double underOne = brightness(cash, {cashPanel, rulesPanel});
    const double underTwo = brightness(rules, {cashPanel, rulesPanel});
    EXPECT_LT(underOne, hallLight * 0.6) << "one pop-up dims the hall";
    EXPECT_NEAR(underTwo, underOne, underOne * 0.2) << "under two pop-ups the hall is dimmed once";
    // Beside the canvas: the world dims with it, by one shade for one pop-up or two.
    if (const double side = beside(hall); side >= 0) {
      EXPECT_NEAR(beside(cash) / side, underOne / hallLight, 0.1) << "beside the canvas under one pop-up";
      EXPECT_NEAR(beside(rules) / side, underOne / hallLight, 0.1) << "beside the canvas under two pop-ups";
    }
    ASSERT_TRUE(TapButton("CloseButton")) << Where();
    ASSERT_TRUE(StepUntil([&] { return TopName() == "Cash_Balance_Dialog" && !Top()->IsOpening; })) << Where();
    StepSeconds(0.5);
    ASSERT_TRUE(TapButton("CloseButton")) << Where();
    ASSERT_TRUE(StepUntil([&] { return TopName() == qmtest::kHall; })) << Where();
    StepSeconds(0.5);
  }
}

// Every screen that lays a shade, a tint or a page of its own over the whole canvas carries it out
// to the window's edges, as the dialogs' mask does: just beside the canvas the window is as bright
// as just inside it, neither brighter nor darker, wherever nothing else of the screen lies at the
// edge, in a wide and a tall window. (The shades stopped at the canvas's edge, and the screen read as
// a dim strip in a bright window; under the Daily Bonus, whose mask is darker than the others', the
// world beside read darker than the canvas.) The shell's bars are put away while each screen is
// looked at: they are not shades.
TEST_F(WindowSizesTest, EveryScreensShadeReachesTheWindowsEdges) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("window_sizes"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  ASSERT_NO_FATAL_FAILURE(StartToTheHall());
  StepSeconds(3.0);
  std::vector<engine::GameObject*> shell;
  for (const char* layer : {"Common_Top_Layer", "TabNavigationLayer"}) {
    if (engine::GameObject* go = engine::GameObject::Find(layer)) {
      go->SetActive(false);
      shell.push_back(go);
    }
  }
  Step(2);

  // A template built on a canvas of its own over everything but the shell, with no dialog left.
  auto screen = [](const char* path) {
    return std::function<engine::GameObject*()>([path] {
      UIManager::Instance()->ClearAllDialogs(false);
      engine::GameObject* canvas = engine::Canvas::CreateCanvasObject("ShadeCheck", 5000);
      engine::Resources::Instantiate(path, canvas->transform());
      return canvas;
    });
  };
  // The Daily Bonus over the hall as the runtime opens it, with its rules over it or not: the mask
  // shades the world beside the canvas and the pop-up's picture of the hall the canvas.
  auto dailyBonus = [this](bool rules) {
    return std::function<engine::GameObject*()>([this, rules]() -> engine::GameObject* {
      EventManager::GlobalSend(SceneEvents::OpenDailyBonusDialog::Create());
      if (!WaitFor("Daily_Bonus_Dialog")) return nullptr;
      if (rules && (!StepUntil([] { return Top() && !Top()->IsOpening; }) || !TapButton("RuleButton") ||
                    !WaitFor("Common_Rule_Dialog")))
        return nullptr;
      return Top()->gameObject();
    });
  };
  auto backToTheHall = [this] {
    while (TopName() != qmtest::kHall &&
           StepUntil([] { return Top() && !Top()->IsOpening && Top()->IsTouchEnabled(); }) &&
           TapButton("CloseButton")) {
      const std::string above = TopName();
      StepUntil([&] { return TopName() != above; });
      StepSeconds(0.5);  // its close clip, which holds the touches
    }
    EXPECT_EQ(TopName(), qmtest::kHall) << Where();
  };
  const struct {
    const char* name;
    std::function<engine::GameObject*()> open;
  } screens[] = {
      {"daily bonus", dailyBonus(false)},
      {"daily bonus rules", dailyBonus(true)},
      {"level clear", screen("Dialogs/Main_Stack_Settlement_Dialog")},
      {"shop tab", screen("Dialogs/Main_Shop_Dialog")},
      {"pop-up shop", screen("Dialogs/Pop_Shop_Dialog")},
      {"profile page", screen("Dialogs/UserInfo_Dialog")},
      {"loading screen", screen("Dialogs/Main_Loading_Dialog")},
      {"spell puzzle", screen("Dialogs/Main_Spell_Puzzle_Dialog")},
      {"cross puzzle", screen("Dialogs/Main_Cross_Puzzle_Dialog")},
      {"connect puzzle", screen("Dialogs/Main_Connect_Puzzle_Dialog")},
      {"waiting overlay",
       [] {
         MainWaitingDialog* waiting = MainWaitingDialog::ShowWaiting(false);
         return waiting ? waiting->gameObject() : nullptr;
       }},
      {"tutorial overlay",
       [] {
         GuideLayer::Load();
         GuideLayer::Show();
         DynamicMask* mask = GuideLayer::GetDynamicMask();
         if (!mask) return static_cast<engine::GameObject*>(nullptr);
         mask->Show();
         mask->SetAlpha(0.75f);
         mask->SetRectMask(0, 0, 300, 200, true);
         return engine::GameObject::Find("Guide_Layer");
       }},
      {"test pay sheet", [] { return DesktopTestLayers::ShowPaySheet("Coins", "$0.99", [](bool) {}); }},
      {"test ad", [] { return DesktopTestLayers::ShowInterstitial([] {}); }},
  };

  // Canvas rectangles of what the screen draws over its backdrop (all but what fills the window).
  auto covered = [] {
    std::vector<engine::Rect> items;
    for (const engine::DrawEntry& e : engine::UISystem::BuildDrawList()) {
      if (e.graphic->fillsWindow() || (e.sortingCanvas && e.sortingCanvas->fillsWindow())) continue;
      if (e.graphic->color().a * engine::CanvasGroup::InheritedAlpha(e.graphic->gameObject()) < 0.01f) continue;
      auto* rt = e.graphic->gameObject()->transformAs<engine::RectTransform>();
      if (!rt) continue;
      const engine::Rect world = rt->worldRect();
      auto canvas = [](engine::Vector2 w) {
        return qmtest::UIDriver::ScreenToCanvas(engine::Screen::WorldToScreen(w));
      };
      const engine::Vector2 a = canvas(world.min()), b = canvas(world.max());
      // The whole canvas's own fills (a see-through hit area, a page of the screen) lie at every edge.
      if (b.x - a.x >= 1070 && b.y - a.y >= 1910) continue;
      items.push_back(engine::Rect::MinMax(a.x - 12, a.y - 12, b.x + 12, b.y + 12));
    }
    return items;
  };

  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    engine::Ref<engine::GameObject> opened(s.open());
    ASSERT_TRUE(opened) << s.name;
    StepSeconds(1.0);
    for (const auto& size : {std::pair{1000, 600}, std::pair{400, 960}}) {
      const std::string shape = std::to_string(size.first) + "x" + std::to_string(size.second);
      SCOPED_TRACE(shape);
      shots.window().Resize(size.first, size.second);
      StepSeconds(0.5);
      // The first frame drawn at a new window size may come out blank under Xvfb.
      qmtest::WindowCapture first;
      ASSERT_TRUE(first.Take(shots.window()));
      qmtest::WindowCapture shot;
      ASSERT_TRUE(shots.Take(std::string("shade-") + s.name + "-" + shape, shot));
      const engine::Rect area = engine::CanvasScaler::FittedArea(
          engine::Vector2(static_cast<float>(shot.width), static_cast<float>(shot.height)));
      const bool wide = area.xMin() >= 8;
      const std::vector<engine::Rect> items = covered();
      auto light = [&](int x, int y) {
        const engine::Color c = engine::UnpackColor(shot.pixels[static_cast<std::size_t>(y) * shot.width + x]);
        return (c.r + c.g + c.b) / 3.0;
      };
      // Pairs of pixels across each edge beside the canvas (row 0 at the bottom): out and in by two.
      double outside = 0, inside = 0;
      int pairs = 0;
      for (int i = 1; i < 40; ++i) {
        for (int side : {0, 1}) {
          int xo = 0, yo = 0, xi = 0, yi = 0;
          if (wide) {
            yo = yi = shot.height * i / 40;
            xo = side ? static_cast<int>(area.xMax()) + 2 : static_cast<int>(area.xMin()) - 3;
            xi = side ? static_cast<int>(area.xMax()) - 3 : static_cast<int>(area.xMin()) + 2;
          } else {
            xo = xi = shot.width * i / 40;
            yo = side ? static_cast<int>(area.yMax()) + 2 : static_cast<int>(area.yMin()) - 3;
            yi = side ? static_cast<int>(area.yMax()) - 3 : static_cast<int>(area.yMin()) + 2;
          }
          const engine::Vector2 p =
              qmtest::UIDriver::ScreenToCanvas({static_cast<float>(xi) + 0.5f, static_cast<float>(yi) + 0.5f});
          if (std::any_of(items.begin(), items.end(), [&](const engine::Rect& r) { return r.Contains(p); })) continue;
          outside += light(xo, yo);
          inside += light(xi, yi);
          ++pairs;
        }
      }
      ASSERT_GE(pairs, 10) << "too few points at the canvas's edge clear of the screen's things";
      // A pop-up's blurred picture of the screen behind smears what lies near the canvas's edge into
      // it, where the world beside stays sharp (up to 7 % at 400x960 with the same shade both sides).
      const bool blurred = opened && opened->GetComponentInChildren<BackBlur>();
      EXPECT_NEAR(outside / inside, 1.0, blurred ? 0.1 : 0.05)
          << "beside the canvas " << outside / pairs << ", inside it " << inside / pairs << " (" << pairs << " points)";
    }
    shots.window().Resize(540, 960);
    if (std::string(s.name) == "waiting overlay") MainWaitingDialog::HideWaiting(true);
    // A dialog of the stack is closed as a player closes it.
    if (opened && opened->GetComponent<GameDialogBase>()) {
      backToTheHall();
    } else if (opened) {
      engine::DestroyImmediate(opened.Get());
    }
    Step(2);
  }
  for (engine::GameObject* go : shell) go->SetActive(true);
}

}  // namespace
