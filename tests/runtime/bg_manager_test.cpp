/*
 * Checks how BGManager replaces the background copy under bgRoot and draws another one for
 * previews under previewBgRoot. Small templates registered by the fixture take the place of the
 * real backgrounds, and ThemeChanged events are counted through a listener. Changes take frames to
 * finish and report through a callback, so the tests step until it has come and then look at the
 * children left. Layers are checked as well, because they decide which camera sees a copy.
 */
#include "runtime/bg_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/ui_events.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/layer_mask.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources.h"
#include "engine/ui/sprite.h"
#include "support/core_scene_test.h"
#include "support/skin_info.h"

namespace {

using qmtest::Skin;

// Small stand-in backgrounds: each template is a sprite renderer named after its resource.
void RegisterBackground(const std::string& name) {
  // The lambda captures the name by value, since it is called long after this function has
  // returned.
  engine::Resources::RegisterTemplate(BGManager::BACKGROUND_PATH + name, [name](engine::Transform* parent) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->AddComponent<engine::SpriteRenderer>()->SetSprite(engine::Sprite::Create(name, 8, 8));
    return go;
  });
}

class BGManagerTest : public qmtest::CoreSceneTest {
 protected:
  BGManagerTest() {
    for (const char* name : {"Skin_A", "Skin_B", BGManager::DEFAULT_BG}) RegisterBackground(name);
    bg = BGManager::Instance();
    themeListener = EventManager::Instance()->Listen<UIEvents::ThemeChanged>(
        [this](const UIEvents::ThemeChanged&) { ++themeEvents; });
  }
  // The template registry is static and outlives the fixture, so what the constructor registered
  // is taken out again here.
  ~BGManagerTest() override {
    for (const char* name : {"Skin_A", "Skin_B", BGManager::DEFAULT_BG}) {
      engine::Resources::UnregisterTemplate(BGManager::BACKGROUND_PATH + std::string(name));
    }
  }

  // Changes and steps until the callback came; the names of the shown copies.
  std::string ChangeAndWait(const BGInfo& to, BGChangeAnimType type) {
    bool done = false;
    bg->ChangeToBackgroud(to, type, [&](const BGInfo&) { done = true; });
    // The limit of 400 frames turns a callback that never comes into a failed test instead of an
    // endless loop.
    for (int i = 0; i < 400 && !done; ++i) Step();
    EXPECT_TRUE(done);
    Step();  // the old copy's destruction takes effect at the end of a frame
    return Shown();
  }
  // Names are joined with commas, so an old copy still showing beside the new one gives
  // "Skin_A,Skin_B" and fails the comparison. Inactive copies and those about to be destroyed are
  // left out.
  std::string Shown() const {
    std::string names;
    for (const auto& child : bg->bgRoot->children()) {
      if (child->activeSelf() && !child->IsDestroyPending()) names += (names.empty() ? "" : ",") + child->name();
    }
    return names;
  }

  BGManager* bg = nullptr;
  int themeEvents = 0;
  // Holds the subscription for as long as the fixture lives; its callback writes to themeEvents
  // through this.
  std::shared_ptr<EventListener> themeListener;
};

TEST_F(BGManagerTest, DefaultRecordBeforeAnyChangeAndThemeEventOnlyOnAnotherTheme) {
  const BGInfo& initial = bg->CurrentBgInfo();
  EXPECT_EQ(initial.id, 0);
  EXPECT_EQ(initial.themeId, 0);
  EXPECT_EQ(initial.squareColorIndex, 1);
  EXPECT_EQ(initial.color, engine::Color(1, 0, 1, 1));

  EXPECT_EQ(ChangeAndWait(Skin(1, "Skin_A", 0), BGChangeAnimType::Immediately), "Skin_A");
  EXPECT_EQ(themeEvents, 0);  // theme 0 was the default's too
  EXPECT_EQ(ChangeAndWait(Skin(2, "Skin_B", 2), BGChangeAnimType::Immediately), "Skin_B");
  // The theme went from 0 to 2, so this change sends the one event expected.
  EXPECT_EQ(themeEvents, 1);
  EXPECT_EQ(bg->CurrentBgInfo().id, 2);

  // The same skin again completes without a copy or an event.
  EXPECT_EQ(ChangeAndWait(Skin(2, "Skin_B", 2), BGChangeAnimType::Fade), "Skin_B");
  // childCount also counts hidden copies, which Shown() would pass over.
  EXPECT_EQ(bg->bgRoot->childCount(), 1);
  EXPECT_EQ(themeEvents, 1);
}

TEST_F(BGManagerTest, ChangeRequestedWhileOneRunsCallsBackWithTheShownBackground) {
  ChangeAndWait(Skin(1, "Skin_A"), BGChangeAnimType::Immediately);
  std::vector<int> heard;
  bg->ChangeToBackgroud(Skin(2, "Skin_B"), BGChangeAnimType::Immediately,
                        [&](const BGInfo& shown) { heard.push_back(shown.id); });
  // The minus sign tells the two callbacks apart: -1 is this second request hearing that skin 1 is
  // shown, while 2 can only come from the first request.
  bg->ChangeToBackgroud(Skin(3, "Skin_A"), BGChangeAnimType::Fade,
                        [&](const BGInfo& shown) { heard.push_back(-shown.id); });
  ASSERT_EQ(heard, std::vector<int>{-1});  // dropped, told at once that skin 1 stays
  // Gives the first change the frames it needs; its callback must still come although another
  // request arrived in the meantime.
  StepSeconds(0.2);
  EXPECT_EQ(heard, (std::vector<int>{-1, 2}));
  EXPECT_FALSE(bg->IsChanging());
}

TEST_F(BGManagerTest, AnimatedChangeWithoutTransitionPartsCompletesAtOnce) {
  ChangeAndWait(Skin(1, "Skin_A"), BGChangeAnimType::Immediately);
  EXPECT_EQ(ChangeAndWait(Skin(2, "Skin_B"), BGChangeAnimType::Shift), "Skin_B");
  EXPECT_FALSE(bg->IsChanging());
  // and later changes still run
  EXPECT_EQ(ChangeAndWait(Skin(1, "Skin_A"), BGChangeAnimType::Fade), "Skin_A");
}

TEST_F(BGManagerTest, MissingTemplatesAndUndownloadedBundlesShowTheFallbackWithTheirRecord) {
  BGInfo missing = Skin(5, "No_Such_Skin", 3);
  EXPECT_EQ(ChangeAndWait(missing, BGChangeAnimType::Immediately), BGManager::DEFAULT_BG);
  // The fallback is what is seen, but the record stays that of the requested skin, so its id is 5
  // and not the fallback's.
  EXPECT_EQ(bg->CurrentBgInfo().id, 5);

  // Skin_A does have a template, so only the bundle that was not downloaded can lead to the
  // fallback here.
  BGInfo remote = Skin(6, "Skin_A", 1);
  remote.ota = true;
  remote.bundle = "not_downloaded";
  EXPECT_EQ(ChangeAndWait(remote, BGChangeAnimType::Immediately), BGManager::DEFAULT_BG);
  EXPECT_EQ(bg->CurrentBgInfo().themeId, 1);
  EXPECT_EQ(bg->CurrentBgInfo().color, remote.color);
}

TEST_F(BGManagerTest, NewCopyStaysOutOfSightUntilItIsShown) {
  ChangeAndWait(Skin(1, "Skin_A"), BGChangeAnimType::Immediately);
  bg->ChangeToBackgroud(Skin(2, "Skin_B"), BGChangeAnimType::Immediately);
  engine::GameObject* fresh = nullptr;
  // Stepping one frame at a time and stopping as soon as the copy exists catches it while it is
  // still hidden; a longer step could miss that state.
  for (int i = 0; i < 5 && !fresh; ++i) {
    Step();
    fresh = bg->bgRoot->FindChild("Skin_B");
  }
  // The frame it is made in, no camera that draws the screen sees it.
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->layer(), BGManager::InvisibleLayer());
  // The layer's bit is tested against the camera's mask, and a result of zero means that this
  // camera does not draw the copy.
  EXPECT_FALSE(engine::LayerMask::Bit(fresh->layer()) & bg->bgCamera->cullingMask());
  Step(2);
  // The copy is back on the layer its template was made with, which was set aside while it was
  // hidden.
  EXPECT_EQ(fresh->layer(), 0);
  EXPECT_TRUE(fresh->activeInHierarchy());
}

// The skin dialog may start a preview in the frame a change starts: each keeps its own saved layers.
TEST_F(BGManagerTest, AChangeAndAPreviewStartedTogetherEachKeepTheirLayers) {
  ChangeAndWait(Skin(1, "Skin_A"), BGChangeAnimType::Immediately);
  bool changed = false;
  bool previewed = false;
  bg->ChangeToBackgroud(Skin(2, "Skin_B"), BGChangeAnimType::Immediately, [&](const BGInfo&) { changed = true; });
  bg->ShowPreviewBg(Skin(3, "Skin_A"), [&](std::shared_ptr<engine::RenderTexture> rt) { previewed = rt != nullptr; });
  for (int i = 0; i < 20 && !(changed && previewed); ++i) Step();
  ASSERT_TRUE(changed && previewed);
  Step();
  ASSERT_NE(bg->CurrentBgGo(), nullptr);
  EXPECT_EQ(bg->CurrentBgGo()->name(), "Skin_B");
  // If the two requests shared one store of saved layers, this copy could be left on a layer meant
  // for the other one.
  EXPECT_EQ(bg->CurrentBgGo()->layer(), 0);
  EXPECT_TRUE(engine::LayerMask::Bit(bg->CurrentBgGo()->layer()) & bg->bgCamera->cullingMask());
  ASSERT_EQ(bg->previewBgRoot->childCount(), 1);
  EXPECT_EQ(bg->previewBgRoot->GetChild(0)->layer(), BGManager::PreviewLayer());
}

TEST_F(BGManagerTest, TwoPreviewsLeaveOnePreviewCopyAndHidingStopsTheCamera) {
  std::vector<std::shared_ptr<engine::RenderTexture>> textures;
  bg->ShowPreviewBg(Skin(1, "Skin_A"), [&](std::shared_ptr<engine::RenderTexture> rt) { textures.push_back(rt); });
  // Lets the first preview deliver its texture before the second is asked for; both callbacks are
  // counted below.
  Step(4);
  bg->ShowPreviewBg(Skin(2, "Skin_B"), [&](std::shared_ptr<engine::RenderTexture> rt) { textures.push_back(rt); });
  Step(4);
  ASSERT_EQ(textures.size(), 2u);
  // Compares the pointers, so the second preview must draw into the same texture object and not
  // into an equal one.
  EXPECT_EQ(textures[0], textures[1]);  // one texture for the run
  EXPECT_EQ(textures[0]->height(), 1920);
  // This stops the test when there is no child, as GetChild(0) below relies on one.
  ASSERT_EQ(bg->previewBgRoot->childCount(), 1);
  EXPECT_EQ(bg->previewBgRoot->GetChild(0)->name(), "Skin_B");
  EXPECT_EQ(bg->previewBgRoot->GetChild(0)->layer(), BGManager::PreviewLayer());
  EXPECT_TRUE(bg->previewCamera->isActiveAndEnabled());

  bg->HidePreviewBG();
  // Destruction takes effect at the end of a frame, so the child count is right only after this
  // step.
  Step();
  EXPECT_EQ(bg->previewBgRoot->childCount(), 0);
  EXPECT_FALSE(bg->previewCamera->isActiveAndEnabled());
}

}  // namespace
