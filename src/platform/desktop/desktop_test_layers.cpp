/*
 * Builds the desktop's test video, interstitial, banner and pay sheet as root canvases, each under
 * a fixed object name. No pointers to them are kept here: replacing, hiding and auto-play find a
 * layer again by that name. A press on a button goes through AnswerOnce, which marks the layer for
 * destruction and then runs the caller's callback. Auto-play invokes the same buttons, so its
 * answers take the same path as a player's.
 */
#include "platform/desktop/desktop_test_layers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/game_dialog_base.h"
#include "core/mono_behaviour_ext.h"
#include "core/template_kit.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/task.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"

namespace DesktopTestLayers {
namespace {

using engine::GameObject;
using engine::Transform;
using kit::Rect;

constexpr const char* kPaySheet = "DesktopPaySheet";
constexpr const char* kVideo = "DesktopRewardedVideo";
constexpr const char* kInterstitial = "DesktopInterstitial";
constexpr const char* kBanner = "DesktopBanner";

// A fresh root canvas above the game, replacing an earlier layer of the same name.
GameObject* Layer(const char* name) {
  // Removed at once, not at the end of the frame: otherwise old and new would share one name for a
  // while and a lookup could return the old one.
  if (GameObject* old = GameObject::Find(name)) engine::DestroyImmediate(old);
  return engine::Canvas::CreateCanvasObject(name, SORTING_ORDER);
}

// Runs the answer once, then takes the layer away at the end of the frame.
template <class Fn>
void AnswerOnce(GameObject* layer, Fn&& answer) {
  // A null layer is already gone and a pending one is on its way out, so a second press in the
  // same frame gives no second answer.
  if (!layer || layer->IsDestroyPending()) return;
  // Marked before the callback runs, so a press on this layer from inside the callback stops at
  // the check above.
  engine::Destroy(layer);
  answer();
}

// The countdown of a test video: the close button's caption shows what is left.
class VideoCountdown : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  // A moment on the real-time clock in seconds, not a duration; left at 0 the countdown counts as
  // done.
  double endsAt = 0.0;
  bool Done() const { return engine::Time::realtimeSinceStartup() >= endsAt; }

 protected:
  void Update() override {
    engine::Text* text = label.Get();
    if (!text) return;
    const double left = std::max(0.0, endsAt - engine::Time::realtimeSinceStartup());
    // Rounded up: 4.2 s left reads "Reward in 5 s", and "Reward earned" appears only when nothing
    // is left, which is when Done() turns true.
    text->SetText(left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s" : "Reward earned");
  }
};

// Returns the inner card, not the layer. Buttons hung on it get the "Card/..." paths that
// StepAutoPlay looks up. Texts are 120 units narrower than the card, so 800 for a width of 920.
GameObject* Card(GameObject* layer, const std::string& heading, const std::string& body, engine::Vector2 size) {
  kit::Backdrop(layer, "night", 0.92f);
  GameObject* card = Rect("Card", layer->transform(), {0, 0}, size);
  kit::Sprite(card, "panel");
  kit::Label(kit::Pinned("Heading", card->transform(), {0.5f, 1}, {0, -60}, {size.x - 120, 100}), "title", heading,
             "ink");
  kit::Label(Rect("Body", card->transform(), {0, 40}, {size.x - 120, 220}), "body", body);
  return card;
}

}  // namespace

GameObject* ShowPaySheet(const std::string& product, const std::string& price, std::function<void(bool)> onAnswer) {
  GameObject* layer = Layer(kPaySheet);
  kit::Backdrop(layer, "ink", 0.6f);
  GameObject* panel = kit::Pinned("Panel", layer->transform(), {0.5f, 0}, {0, 0}, {1080, 760});
  kit::Sprite(panel, "panel");
  Transform* p = panel->transform();
  kit::Label(kit::Pinned("Caption", p, {0.5f, 1}, {0, -50}, {900, 60}), "caption", "Test payment - no money is taken");
  kit::Label(kit::Pinned("Product", p, {0.5f, 1}, {0, -130}, {900, 100}), "title", product, "ink");
  kit::Label(kit::Pinned("Price", p, {0.5f, 1}, {0, -260}, {900, 110}), "title", "$ " + price, "leafDark");
  // Both buttons share this one callback. The inner lambdas hold their own copy of the pointer, so
  // the callback outlives its own run even if it replaces this layer and the listeners go.
  auto answer = std::make_shared<std::function<void(bool)>>(std::move(onAnswer));
  engine::Ref<GameObject> self(layer);
  kit::SpriteButton("Buy", p, {0, -120}, {760, 140}, "button_green", "Buy")
      ->onClick()
      .AddListener(layer, [self, answer] {
        AnswerOnce(self.Get(), [answer] {
          if (*answer) (*answer)(true);
        });
      });
  kit::SpriteButton("Cancel", p, {0, -290}, {760, 120}, "button_grey", "Cancel")
      ->onClick()
      .AddListener(layer, [self, answer] {
        AnswerOnce(self.Get(), [answer] {
          if (*answer) (*answer)(false);
        });
      });
  return layer;
}

GameObject* ShowRewardedVideo(std::function<void(bool)> onClose) {
  GameObject* layer = Layer(kVideo);
  GameObject* card =
      Card(layer, "Test video", "A rewarded video would play here.\nClose it early and no reward is paid.", {920, 900});
  auto* countdown = layer->AddComponent<VideoCountdown>();
  countdown->endsAt = engine::Time::realtimeSinceStartup() + VIDEO_SECONDS;
  // The starting caption spells out VIDEO_SECONDS by hand until the countdown's first Update
  // overwrites it, so change the two together.
  engine::Button* close =
      kit::SpriteButton("Close", card->transform(), {0, -300}, {620, 130}, "button_orange", "Reward in 5 s");
  countdown->label = close->gameObject()->GetComponentInChildren<engine::Text>();
  auto answer = std::make_shared<std::function<void(bool)>>(std::move(onClose));
  engine::Ref<GameObject> self(layer);
  engine::Ref<VideoCountdown> timer(countdown);
  // Shared by the close button and the corner cross: the clock, not the button, decides the
  // outcome. For a video opened at 12.0 s, a press at 16.9 s answers false and one at 17.0 s
  // answers true.
  auto finish = [self, timer, answer] {
    const bool completed = timer.Get() && timer.Get()->Done();
    AnswerOnce(self.Get(), [answer, completed] {
      if (*answer) (*answer)(completed);
    });
  };
  close->onClick().AddListener(layer, finish);
  // The corner cross a real video has: closing before the countdown ends pays nothing.
  kit::IconButton("CloseEarly", card->transform(), {400, 390}, 110, "icon_close", "button_round_grey")
      ->onClick()
      .AddListener(layer, finish);
  return layer;
}

GameObject* ShowInterstitial(std::function<void()> onClose) {
  GameObject* layer = Layer(kInterstitial);
  GameObject* card = Card(layer, "Test ad", "An interstitial ad would show here.", {920, 800});
  auto answer = std::make_shared<std::function<void()>>(std::move(onClose));
  engine::Ref<GameObject> self(layer);
  // The corner cross of a real ad, clear of where the level clear's continue button stood.
  kit::IconButton("Close", card->transform(), {400, 340}, 110, "icon_close", "button_round_grey")
      ->onClick()
      .AddListener(layer, [self, answer] {
        AnswerOnce(self.Get(), [answer] {
          if (*answer) (*answer)();
        });
      });
  // The ad comes up by itself after a level clear: a tap already on its way is not for it.
  GameObject* cover = kit::Stretch("TapCover", layer->transform());
  engine::Image* shield = kit::Fill(cover, "night", 0.0f, true);
  engine::Ref<GameObject> coverRef(cover);
  // The layer may be closed before the delay ends, so the cover is held by a Ref and looked up
  // again. StepAutoPlay invokes the close button directly and does not wait for the cover.
  MonoBehaviourExt::Delay(shield, GameDialogBase::UnbiddenTapHold(0.0f), [coverRef] {
    if (GameObject* c = coverRef.Get()) engine::Destroy(c);
  });
  return layer;
}

GameObject* ShowBanner(int pixels) {
  GameObject* layer = Layer(kBanner);
  // The plug-in is told screen pixels; the strip is laid out in canvas units.
  const int width = engine::Screen::width();
  // On a screen 540 pixels wide, 100 pixels become 200 of the canvas's 1080 units. With no width
  // known the pixels are taken as units, which avoids a division by zero.
  const float height =
      width > 0 ? static_cast<float>(pixels) * 1080.0f / static_cast<float>(width) : static_cast<float>(pixels);
  GameObject* strip = kit::Band("Strip", layer->transform(), 0.0f, height / 2, height);
  kit::Fill(strip, "skyDark", 1.0f, true);
  kit::Label(kit::Stretch("Text", strip->transform(), 8), "body", "Test banner", "white");
  return layer;
}

void HideBanner() {
  if (GameObject* old = GameObject::Find(kBanner)) engine::Destroy(old);
}

// Handles one layer per call, in the order video, interstitial, pay sheet. A layer that has just
// answered is pending destruction and is passed over, so it no longer counts as covering the game.
bool StepAutoPlay() {
  auto press = [](GameObject* layer, const char* path) {
    // The path is made of the object names given above; if one is renamed, nothing is found and
    // the press silently does nothing.
    Transform* target = layer->transform()->Find(path);
    if (engine::Button* button = target ? target->gameObject()->GetComponent<engine::Button>() : nullptr) {
      button->onClick().Invoke();
    }
  };
  if (GameObject* video = GameObject::Find(kVideo); video && !video->IsDestroyPending()) {
    const VideoCountdown* countdown = video->GetComponent<VideoCountdown>();
    if (countdown && countdown->Done()) press(video, "Card/Close");
    // True while the countdown still runs as well, so the game's screens wait although nothing was
    // pressed.
    return true;
  }
  if (GameObject* ad = GameObject::Find(kInterstitial); ad && !ad->IsDestroyPending()) {
    press(ad, "Card/Close");
    return true;
  }
  if (GameObject* sheet = GameObject::Find(kPaySheet); sheet && !sheet->IsDestroyPending()) {
    press(sheet, "Panel/Buy");
    return true;
  }
  return false;
}

void HideAll() {
  for (const char* name : {kPaySheet, kVideo, kInterstitial, kBanner}) {
    // Bypasses AnswerOnce, so no callback runs, and takes effect before the next test looks a
    // layer up.
    if (GameObject* old = GameObject::Find(name)) engine::DestroyImmediate(old);
  }
}

}  // namespace DesktopTestLayers
