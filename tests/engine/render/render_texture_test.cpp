#include "engine/render/render_texture.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/layer_mask.h"
#include "engine/render/sdl_graphics_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_2d.h"
#include "engine/render/vector_sprite.h"
#include "engine/ui/sprite.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

class RenderTextureTest : public qmtest::SceneTest {
 protected:
  ~RenderTextureTest() override {
    Graphics::SetBackend(nullptr);
    RenderTexture::ClearPool();
    RenderTexture::SetActive(nullptr);
  }
};

TEST_F(RenderTextureTest, TemporaryTextureKeepsItsSizeAfterReleaseAndIsReused) {
  auto rt = RenderTexture::GetTemporary(720, 1280, 24);
  RenderTexture::ReleaseTemporary(rt);
  RenderTexture::ReleaseTemporary(rt);  // twice is harmless
  EXPECT_TRUE(rt->released());
  EXPECT_EQ(rt->width(), 720);
  EXPECT_EQ(rt->height(), 1280);
  auto again = RenderTexture::GetTemporary(720, 1280, 24);
  EXPECT_EQ(again, rt);
  EXPECT_FALSE(again->released());
  EXPECT_NE(RenderTexture::GetTemporary(720, 1280, 0), rt);  // another depth is another texture
  // Sizes out of range are clamped, not trusted.
  auto bad = RenderTexture::GetTemporary(0, 100000);
  EXPECT_EQ(bad->width(), 1);
  EXPECT_EQ(bad->height(), RenderTexture::kMaxSize);
}

TEST_F(RenderTextureTest, HeadlessRenderSucceedsAndKeepsSizesOnly) {
  GameObject* cam = GameObject::Create("SnapshotCamera");
  auto* camera = cam->AddComponent<Camera>();
  auto rt = RenderTexture::GetTemporary(64, 32, 24);
  camera->SetTargetTexture(rt);
  camera->Render();
  EXPECT_EQ(rt->renderCount(), 1);
  EXPECT_TRUE(rt->pixels().empty());
  // An enabled camera with a target renders every frame; a disabled one does not.
  Step(2);
  EXPECT_EQ(rt->renderCount(), 3);
  camera->SetEnabled(false);
  Step();
  EXPECT_EQ(rt->renderCount(), 3);

  RenderTexture::SetActive(rt);
  Texture2D picture(rt->width(), rt->height());
  picture.ReadPixels(Rect(0, 0, 64, 32), 0, 0);
  EXPECT_FALSE(picture.hasPixels());
  auto sprite = picture.CreateSprite("snap");
  EXPECT_EQ(sprite->size(), Vector2(64, 32));
}

// The SDL backend draws without a display: the camera sees only its layer, and the pixels read back
// into a picture and a sprite.
TEST_F(RenderTextureTest, CameraRendersOnlyItsLayerIntoTheTexture) {
  Graphics::SetBackend(std::make_unique<SdlGraphicsBackend>());
  LayerMask::SetLayerName(8, "Snapshot");
  const int snapshot = LayerMask::NameToLayer("Snapshot");
  ASSERT_EQ(snapshot, 8);

  VectorSpriteSpec square;
  square.width = square.height = 100;
  auto white = VectorSprite::Draw("white", square);
  GameObject* shown = GameObject::Create("Shown");
  auto* red = shown->AddComponent<SpriteRenderer>();
  red->SetSprite(white);
  red->SetColor(Color(1, 0, 0, 1));
  shown->SetLayer(snapshot);
  GameObject* other = GameObject::Create("Other");
  auto* blue = other->AddComponent<SpriteRenderer>();
  blue->SetSprite(white);
  blue->SetColor(Color(0, 0, 1, 1));
  blue->SetSortingOrder(5);  // on top, were it drawn
  other->transform()->SetLocalPosition(Vector3(0.5f, 0, 0));

  GameObject* cam = GameObject::Create("Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->SetEnabled(false);
  camera->SetOrthographicSize(1.0f);  // 2 x 2 units: the 1 x 1 sprite covers the middle half
  camera->SetCullingMask(LayerMask::GetMask({"Snapshot"}));
  auto rt = RenderTexture::GetTemporary(200, 200, 24);
  camera->SetTargetTexture(rt);
  camera->Render();
  ASSERT_EQ(rt->pixels().size(), 200u * 200u);

  RenderTexture::SetActive(rt);
  Texture2D picture(200, 200);
  picture.ReadPixels(Rect(0, 0, 200, 200), 0, 0);
  auto near = [](Color a, Color b) {
    return std::abs(a.r - b.r) < 0.05f && std::abs(a.b - b.b) < 0.05f && std::abs(a.a - b.a) < 0.05f;
  };
  EXPECT_TRUE(near(picture.GetPixel(100, 100), Color(1, 0, 0, 1)));
  EXPECT_TRUE(near(picture.GetPixel(140, 100), Color(1, 0, 0, 1)));  // no blue over it
  EXPECT_TRUE(near(picture.GetPixel(10, 10), Color(0, 0, 0, 0)));    // cleared, transparent
  auto sprite = picture.CreateSprite("snap");
  EXPECT_TRUE(sprite->hasPixels());
  EXPECT_FLOAT_EQ(sprite->AlphaAt(100, 100), 1.0f);

  // The same camera with every layer sees the blue sprite on top at its place.
  camera->SetCullingMask(LayerMask::kEverything);
  camera->Render();
  picture.ReadPixels(Rect(0, 0, 200, 200), 0, 0);
  EXPECT_TRUE(near(picture.GetPixel(140, 100), Color(0, 0, 1, 1)));
  EXPECT_TRUE(near(picture.GetPixel(60, 100), Color(1, 0, 0, 1)));
  LayerMask::SetLayerName(8, "");
}

TEST(LayerMask, NamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "Nope"}), (1u << 0) | (1u << 5));
  LayerMask::SetLayerName(40, "Far");  // refused
  EXPECT_EQ(LayerMask::NameToLayer("Far"), -1);
}

}  // namespace
}  // namespace engine
