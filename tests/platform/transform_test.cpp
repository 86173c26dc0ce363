/*
 * Checks rotation conversions on their own, then transforms in a scene: reparenting, inactive
 * parents, and rects placed by anchors and pivots. Vectors are compared axis by axis with a small
 * tolerance, since rotated floats seldom come out exact. The scene tests share a fixture that adds
 * nothing to the engine one.
 */
#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerAngles, RoundTripForATableOfRotations) {
  const Vec3 cases[] = {{0, 0, 0}, {0, 0, 90}, {0, 0, 225}, {30, 45, 60}, {10, 350, 180}, {80, 10, 20}, {0, 270, 0}};
  for (Vec3 e : cases) {
    Quat q = Quat::euler(e);
    // Compares the rotations and not the angles, because different angles can describe the same
    // rotation.
    Quat back = Quat::euler(q.eulerAngles());
    EXPECT_LT(angleBetween(q, back), 1e-2f) << e.x << "," << e.y << "," << e.z;
  }
  // z first, then x, then y: a point on +x turned 90 about z then 90 about y
  expectNear(Quat::euler(0, 90, 90) * Vec3{1, 0, 0}, {0, 1, 0});
  // Angles come back as positive values: -135 + 360 = 225.
  expectNear(Quat::euler(0, 0, -135).eulerAngles(), {0, 0, 225});
}

class TransformTest : public EngineFixture {};

TEST_F(TransformTest, ReparentingKeepsOrResetsTheWorldPlacement) {
  SceneObject& p = scene().createObject("p");
  p.transform().setPosition({10, 0, 0});
  p.transform().setRotation(Quat::euler(0, 90, 0));
  p.transform().setLocalScale({2, 2, 2});
  SceneObject& c = scene().createObject("c");
  c.transform().setPosition({10, 0, 4});
  // With true the world placement stays and the local one is worked out. The offset (0, 0, 4)
  // turned back by 90 about y is (-4, 0, 0), and the parent's scale of 2 halves it to -2.
  c.transform().setParent(&p.transform(), true);
  expectNear(c.transform().position(), {10, 0, 4});
  expectNear(c.transform().localPosition(), {-2, 0, 0});
  expectNear(c.transform().lossyScale(), {1, 1, 1});

  SceneObject& d = scene().createObject("d");
  d.transform().setLocalPosition({1, 0, 0});
  // With false the local values stay and the object moves. (1, 0, 0) doubles to 2, turns to (0, 0,
  // -2) and is added to the parent's (10, 0, 0).
  d.transform().setParent(&p.transform(), false);
  expectNear(d.transform().localPosition(), {1, 0, 0});
  expectNear(d.transform().position(), {10, 0, -2});
  expectNear(p.transform().inverseTransformPoint(d.transform().position()), {1, 0, 0});
}

TEST_F(TransformTest, ParentingBelowAnInactiveObjectDeactivates) {
  SceneObject& p = scene().createObject("p");
  SceneObject& c = scene().createObject("c");
  p.setActive(false);
  c.transform().setParent(&p.transform());
  EXPECT_FALSE(c.activeInHierarchy());
  EXPECT_TRUE(c.activeSelf());
  // A parent cannot become its own child's child.
  p.transform().setParent(&c.transform());
  // The call is refused and leaves the parent as it was; accepting it would make a loop in the
  // hierarchy.
  EXPECT_EQ(p.transform().parent(), nullptr);
}

TEST_F(TransformTest, RectAnchoredPositionAndSizeFollowTheParentRect) {
  SceneObject& root = scene().createObject("Canvas", nullptr, true);
  RectTransform& r = *root.rectTransform();
  r.setSizeDelta({800, 600});
  // Half the size, which puts the lower left corner at the world origin, so anchored positions
  // below equal world positions.
  r.setLocalPosition({400, 300, 0});
  SceneObject& bar = scene().createObject("Bar", &root, true);
  RectTransform& b = *bar.rectTransform();
  b.setAnchors({0, 0}, {0, 0});
  // The pivot is the middle of the left edge, so the bar runs from x 20 to 488 and y 56.5 to
  // 143.5. That puts (100, 100) inside, (10, 100) outside and the centre at 20 + 468 / 2 = 254.
  b.setPivot({0, 0.5f});
  b.setSizeDelta({468, 87});
  b.setAnchoredPosition({20, 100});
  expectNear(b.position(), {20, 100, 0});
  EXPECT_TRUE(b.containsWorldPoint({100, 100}));
  EXPECT_FALSE(b.containsWorldPoint({10, 100}));
  expectNear(b.worldCenter(), {20 + 234, 100, 0});
  // Stretched anchors: the size comes from the parent.
  SceneObject& full = scene().createObject("Full", &root, true);
  full.rectTransform()->setAnchors({0, 0}, {1, 1});
  full.rectTransform()->setSizeDelta({0, 0});
  EXPECT_EQ(full.rectTransform()->size(), (Vec2{800, 600}));
}

}  // namespace
}  // namespace snow::test
