#pragma once

#include <cstdint>
#include <vector>

#include "engine/game_object.h"
#include "engine/render/texture_2d.h"
#include "engine/render/vector_sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"

namespace qmtest {

// A small canvas on a 540 x 960 screen (the canvas is 1080 x 1920 units at half scale): a sliced
// rounded panel, a half-filled bar, a tinted label and a masked strip. Where each one lies, in screen
// pixels (origin bottom-left), is what the drawing tests check.
struct SmallCanvas {
  static constexpr engine::Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};
  static constexpr engine::Color kPanel{0.9f, 0.2f, 0.2f, 1.0f};
  static constexpr engine::Color kBar{0.2f, 0.8f, 0.2f, 1.0f};
  static constexpr engine::Color kLabel{0.2f, 0.3f, 1.0f, 1.0f};
  static constexpr engine::Color kStrip{1.0f, 0.9f, 0.1f, 1.0f};

  static engine::RectTransform* Rect(const char* name, engine::Transform* parent, engine::Vector2 size,
                                     engine::Vector2 position) {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
    auto* rt = go->transformAs<engine::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
  }

  static void Build() {
    engine::Screen::SetSize(540, 960);
    engine::GameObject* root = engine::Canvas::CreateCanvasObject("Root", 0);

    engine::VectorSpriteSpec panel;
    panel.width = panel.height = 96;
    panel.cornerRadius = 32;
    panel.fill = engine::Color::White();
    auto* sliced =
        Rect("Panel", root->transform(), {400, 200}, {-250, 500})->gameObject()->AddComponent<engine::Image>();
    sliced->SetSprite(engine::VectorSprite::Draw("panel", panel));
    sliced->SetType(engine::Image::Type::Sliced);
    sliced->SetColor(kPanel);

    auto* bar = Rect("Bar", root->transform(), {400, 200}, {250, 500})->gameObject()->AddComponent<engine::Image>();
    bar->SetType(engine::Image::Type::Filled);
    bar->SetFillMethod(engine::Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.5f);
    bar->SetColor(kBar);

    auto* label = Rect("Label", root->transform(), {700, 300}, {0, 0})->gameObject()->AddComponent<engine::Text>();
    label->SetFontSize(200);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    label->SetText("HI");
    label->SetColor(kLabel);

    engine::RectTransform* window = Rect("Window", root->transform(), {300, 300}, {0, -500});
    window->gameObject()->AddComponent<engine::RectMask2D>();
    auto* strip = Rect("Strip", window, {800, 100}, {0, 0})->gameObject()->AddComponent<engine::Image>();
    strip->SetColor(kStrip);
  }

  // The colour at a screen pixel of a picture laid out bottom row first.
  static engine::Color At(const std::vector<std::uint32_t>& pixels, int width, int x, int y) {
    return engine::UnpackColor(pixels[static_cast<std::size_t>(y) * width + x]);
  }
  static bool Near(engine::Color a, engine::Color b, float tolerance = 0.06f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }
  // Counts pixels of colour `c` in the screen rectangle [x0, x1) x [y0, y1).
  static int Count(const std::vector<std::uint32_t>& pixels, int width, int x0, int y0, int x1, int y1,
                   engine::Color c) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Near(At(pixels, width, x, y), c, 0.15f) ? 1 : 0;
    }
    return n;
  }
};

}  // namespace qmtest
