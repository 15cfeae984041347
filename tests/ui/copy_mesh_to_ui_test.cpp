#include "ui/copy_mesh_to_ui.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "ui/ui_gradient.h"
#include "ui/widget_fixture.h"

namespace {

class CopyMeshToUITest : public qmtest::WidgetTest {};

// The copy draws the source's mesh as it is each frame, modifiers included, on a child that is
// turned and scaled as the source is.
TEST_F(CopyMeshToUITest, TheChildDrawsTheSourcesCurrentMesh) {
  engine::RectTransform* sourceRt = MakeRect("Source", root(), {40, 20});
  sourceRt->SetLocalScale({2, 2, 1});
  sourceRt->SetLocalRotationZ(30);
  auto* source = sourceRt->gameObject()->AddComponent<engine::Image>();
  auto* gradient = sourceRt->gameObject()->AddComponent<UIGradient>();
  engine::RectTransform* holder = MakeRect("Holder", root(), {10, 10});
  holder->gameObject()->AddComponent<engine::Image>();  // a first child is already there
  MakeRect("Other", holder, {5, 5});
  auto* copier = holder->gameObject()->AddComponent<CopyMeshToUI>();
  copier->SkinnedMeshRenderer = source;
  Step();
  engine::GameObject* render = copier->render3D();
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(render->name(), "Render3D");
  EXPECT_EQ(render->transform()->GetSiblingIndex(), 0);
  EXPECT_NEAR(render->transform()->localScale().x, 2.0f, 1e-4f);
  EXPECT_NEAR(render->transform()->rotationZ(), 30.0f, 1e-3f);
  auto* copy = render->GetComponent<CopiedMeshImage>();
  ASSERT_NE(copy, nullptr);
  auto same = [&] {
    const auto a = source->BuildMesh();
    const auto b = copy->BuildMesh();
    if (a.size() != b.size() || a.empty()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].position.x != b[i].position.x || a[i].position.y != b[i].position.y || !(a[i].color == b[i].color)) {
        return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(same());
  // A change of the source shows in the copy after the next frame.
  gradient->topColor = {10, 200, 30, 255};
  sourceRt->SetSizeDelta({80, 30});
  EXPECT_FALSE(same());
  Step();
  EXPECT_TRUE(same());
}

}  // namespace
