/*
 * Checks that a shared redraw mark goes up when something visible changes and stays down
 * otherwise. A fixture helper steps one frame, reads the mark and lowers it, so each call answers
 * for the time since the previous one. The test takes one small canvas through idle frames, a
 * table of changes, writes of unchanged values and a running tween, each stage starting from the
 * state the last one left.
 */
#include "engine/render/redraw.h"

#include <gtest/gtest.h>

#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_renderer.h"
#include "render_test_scene.h"
#include "support/scene_fixture.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::SmallCanvas;

class RedrawTest : public qmtest::SceneTest {
 protected:
  // Steps one frame and tells whether it left the redraw mark raised, then lowers it as a window
  // drawing the frame would.
  bool FrameNeedsDraw() {
    Step();
    bool pending = Redraw::pending();
    // Read first, then lowered: a mark left up would make the next idle frame look like a change.
    Redraw::Clear();
    return pending;
  }
  qmtest::ScreenSizeGuard screenGuard_;
};

TEST_F(RedrawTest, IdleFramesNeedNoDrawAndEveryKindOfChangeRaisesTheMark) {
  SmallCanvas::Build();
  // Building the canvas leaves the mark up; this call also lowers it for the two idle checks.
  EXPECT_TRUE(FrameNeedsDraw());
  EXPECT_FALSE(FrameNeedsDraw());
  EXPECT_FALSE(FrameNeedsDraw());

  auto* label = GameObject::Find("Label")->GetComponent<Text>();
  auto* bar = GameObject::Find("Bar")->GetComponent<Image>();
  GameObject* panel = GameObject::Find("Panel");
  // Order matters, as the changes add up: "destroy" looks up the object "new widget" made, and
  // each value differs from the current one, such as fill 0.7 against the 0.5 set by Build().
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"text", [&] { label->SetText("HO"); }},
      {"colour", [&] { bar->SetColor(Color(0, 0, 1, 1)); }},
      {"fill", [&] { bar->SetFillAmount(0.7f); }},
      {"renderer tint", [&] { bar->canvasRenderer()->SetColor(Color(1, 1, 1, 0.5f)); }},
      {"anchored position",
       [&] {
         bar->rectTransform()->SetAnchoredPosition({10, 10});
       }},
      {"anchors",
       [&] {
         bar->rectTransform()->SetAnchors({0, 0}, {1, 0});
       }},
      {"pivot",
       [&] {
         bar->rectTransform()->SetPivot({0, 1});
       }},
      {"size",
       [&] {
         bar->rectTransform()->SetSizeDelta({30, 40});
       }},
      {"scale",
       [&] {
         panel->transform()->SetLocalScale({2, 2, 1});
       }},
      {"deactivate", [&] { panel->SetActive(false); }},
      {"activate", [&] { panel->SetActive(true); }},
      {"new widget",
       [&] {
         qmtest::MakeImage("New", panel->transform()->parent(), {10, 10});
       }},
      {"destroy", [&] { Destroy(GameObject::Find("New")); }},
      {"group alpha", [&] { panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f); }},
      {"screen size", [&] { Screen::SetSize(600, 1000); }},
  };
  for (auto& c : changes) {
    c.apply();
    EXPECT_TRUE(FrameNeedsDraw()) << c.what;
    // A second frame shows that the change has settled and hands the next entry a lowered mark.
    EXPECT_FALSE(FrameNeedsDraw()) << "after " << c.what;
  }

  // Writing what is already there changes nothing on screen, through any of the rect's setters
  // (a list places its rows with them every frame).
  label->SetColor(label->color());
  // Same scale as the table's "scale" entry left on the panel.
  panel->transform()->SetLocalScale({2, 2, 1});
  RectTransform* rt = bar->rectTransform();
  const RectAnchoring before = rt->anchoring();
  const Rect parent = rt->parentRect();
  rt->SetAnchoredPosition(before.anchoredPosition);
  rt->SetAnchors(before.anchorMin, before.anchorMax);
  rt->SetAnchorMin(before.anchorMin);
  rt->SetAnchorMax(before.anchorMax);
  rt->SetPivot(before.pivot);
  rt->SetSizeDelta(before.sizeDelta);
  // Offsets and height are read through getters and written back, so the round trip must land on
  // the same anchoring.
  rt->SetOffsetMin(rt->offsetMin());
  rt->SetOffsetMax(rt->offsetMax());
  rt->SetSizeWithCurrentAnchors(RectAxis::Vertical, rt->rect().height);
  EXPECT_EQ(rt->anchoring(), before);
  EXPECT_EQ(rt->parentRect(), parent);
  EXPECT_FALSE(FrameNeedsDraw());

  // A running tween needs every frame until it ends, then none.
  Tweens::Fade(static_cast<Graphic*>(bar), 0.0f, 0.1f);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(FrameNeedsDraw()) << i;
  Step(2);
  // Step(2) bypasses the helper, so a mark raised by the tween's last frames has to be lowered
  // here.
  Redraw::Clear();
  EXPECT_FALSE(FrameNeedsDraw());
}

}  // namespace
}  // namespace engine
