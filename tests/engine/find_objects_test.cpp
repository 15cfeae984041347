/*
 * Checks the search for components by type over a scene with two root objects. The walk takes the
 * roots in creation order and an object before its descendants, accepts derived types, and passes
 * over inactive objects unless true is given.
 */
#include "engine/find_objects.h"

#include <gtest/gtest.h>

#include "support/scene_fixture.h"

namespace engine {
namespace {

struct Marker : Component {
  explicit Marker(int v) : value(v) {}
  int value;
};
struct Special : Marker {
  using Marker::Marker;
};

class FindObjectsTest : public qmtest::SceneTest {};

TEST_F(FindObjectsTest, FindsByTypeAcrossRootsInSceneOrderSkippingInactiveUnlessAsked) {
  EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
  GameObject* a = GameObject::Create("A");
  GameObject* hidden = GameObject::Create("Hidden", a->transform());
  hidden->AddComponent<Marker>(1);
  hidden->SetActive(false);
  GameObject* b = GameObject::Create("B");
  // Value 2 is added before value 3 but sits two levels below b, so the expected 1, 3, 2 shows
  // that place in the tree decides the order, not time of adding.
  GameObject::Create("Deep", GameObject::Create("Mid", b->transform())->transform())->AddComponent<Special>(2);
  b->AddComponent<Marker>(3);

  ASSERT_NE(FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(FindObjectOfType<Marker>()->value, 3);  // B's own comes before its descendants
  EXPECT_EQ(FindObjectOfType<Marker>(true)->value, 1);
  EXPECT_EQ(FindObjectOfType<Special>()->value, 2);
  std::vector<int> all;
  for (auto* m : FindObjectsOfType<Marker>(true)) all.push_back(m->value);
  EXPECT_EQ(all, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(FindObjectsOfType<Marker>().size(), 2u);
  // Only the Marker on the inactive object is left now.
  DestroyImmediate(b);
  EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
}

}  // namespace
}  // namespace engine
