// The target indicator and its banner, the fading labels and the finish glow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

// Checks the target indicator, fading labels, the finish glow and marker colours, partly through
// tables fed to static functions and partly by running frames on a small level. The scene tests
// share one fixture, which builds the level, camera, canvas and a fully wired indicator and runs a
// frame before the test body starts. Each of these then sets a target or wakes a component, lets
// time pass and reads public fields. Pixel expectations rest on a 1920 by 1080 screen with y
// growing upwards and a 50-pixel edge margin.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(IndicatorPlacement, TargetsBehindOrOffScreenGoToTheEdgeAndNeverToANonNumber) {
  const Vec2 screen{1920, 1080};
  struct Case {
    const char* what;
    // x and y run from 0 to 1 across the view; z is the depth ahead of the camera, negative when
    // the point is behind it.
    Vec3 viewport;
    Vec2 at;
  } cases[] = {
      {"ahead, in view", {0.25f, 0.75f, 10}, {480, 810}},
      {"ahead, off to the left", {-2, 0.5f, 10}, {50, 540}},
      {"straight behind: the top-right corner", {0.5f, 0.5f, -10}, {1870, 1030}},
      {"behind on the left: mirrored right, pushed to the right edge", {0.2f, 0.6f, -5}, {1870, 0.5f * 1080}},
      {"behind, both parts past the view: the lower edges", {1.5f, 1.2f, -1}, {50, 50}},
      {"behind, one part exactly 0 and one below: the lower edges", {1, 1.5f, -1}, {50, 50}},
      {"behind, one part exactly 0", {1, 0.5f, -1}, {50, 1030}},
      {"at the camera's position (depth 0)", {0.5f, 0.5f, 0}, {1870, 1030}},
      {"infinitely far: no number", {kNaN, kNaN, kNaN}, {1870, 1030}},
      {"infinitely far ahead to the right", {kInf, 0.5f, kInf}, {1870, 540}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In view, the fraction scales straight to pixels: 0.25 * 1920 = 480 and 0.75 * 1080 = 810.
    // Behind the camera, the expected points match mirroring and then stretching until the larger
    // part is 1: (0.2, 0.6) becomes (0.8, 0.4), then (1, 0.5), so y is 540 and x is held at 1920 -
    // 50 = 1870.
    Vec2 p = IndicatorScript::clampedScreenPoint(c.viewport, screen, 50);
    // NaN compares false with everything, so an ordinary min/max clamp can let it through;
    // finiteness is therefore checked apart from the position.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(p.x, c.at.x, 0.5f);
    EXPECT_NEAR(p.y, c.at.y, 0.5f);
  }
}

class MarkersTest : public MissionFixture {
 protected:
  // The base set-up comes first because the helpers create objects in its scene, and buildLevel
  // must precede the indicator because it makes the canvas used below.
  void SetUp() override {
    MissionFixture::SetUp();
    buildLevel();
    SceneObject& cam = object("Camera");
    camera = &cam.addComponent<Camera>();
    SceneObject& o = object("Indicator");
    ids = &o.addComponent<IndicatorScript>();
    ids->mainCamera = camera;
    ids->mainCanvas = canvas->getComponent<Canvas>();
    ids->m_edgeBuffer = 50;
    SceneObject& rest = object("Rest", canvas);
    // The resting place is well away from the screen's middle, so a waiting icon can be told from
    // one that has reached a target straight ahead.
    rest.transform().setPosition({100, 100, 0});
    ids->_startPos = &rest.transform();
    ids->QuestText = &label("Banner", canvas);
    ids->_bg = &object("BannerBg", canvas).addComponent<Image>();
    ids->_slider = &object("Strip", canvas).addComponent<RawImage>();
    // Runs only after every field is wired; the tests read m_icon straight away, so it has to
    // exist by the end of this frame.
    runFrames(1);
  }
  Vec3 icon() const { return ids->m_icon->position(); }
  Camera* camera = nullptr;
  IndicatorScript* ids = nullptr;
};

TEST_F(MarkersTest, TheIconIsMadeUnderTheCanvasAndTakesNoTouches) {
  ASSERT_TRUE(ids->m_icon);
  EXPECT_EQ(ids->m_icon->sceneObject().name, "Indicator: OTI icon");
  EXPECT_EQ(ids->m_icon->parent(), &canvas->transform());
  EXPECT_FALSE(ids->m_iconImage->raycastTarget);
}

TEST_F(MarkersTest, TheBannerHoldsThreeSecondsThenFadesWhileTheIconFlies) {
  SceneObject& target = object("Target");
  target.transform().setPosition({0, 0, 20});  // straight ahead: the screen's middle
  ids->ChangeText("New Mission Available");
  ids->AssingTarget(&target);
  EXPECT_EQ(ids->QuestText->color.a, 1);
  runSeconds(2.9);
  EXPECT_EQ(ids->QuestText->color.a, 1);
  EXPECT_NEAR(icon().x, ids->_startPos->position().x, 0.01f);
  // 3.25 s in all, a quarter of a second into the fade. The plate's alpha is the complement of
  // Lerper, so at Lerper 0.4 it would be about 0.6; half a second later both have reached their
  // ends.
  runSeconds(0.35);
  EXPECT_GT(ids->Lerper, 0.3f);
  EXPECT_NEAR(ids->_bg->color.a, 1 - ids->Lerper, 0.05f);
  runSeconds(0.5);
  EXPECT_EQ(ids->Lerper, 1);
  EXPECT_EQ(ids->QuestText->color.a, 0);
  EXPECT_EQ(ids->_slider->color.a, 0);
  EXPECT_NEAR(icon().x, 960, 0.5f);
  EXPECT_NEAR(icon().y, 540, 0.5f);
  // It follows the target behind the camera to the top-right corner.
  target.transform().setPosition({0, 0, -20});
  // One frame is enough because Lerper is already 1: the flight is over and the icon sits on the
  // target's screen point.
  runFrames(1);
  EXPECT_NEAR(icon().x, 1870, 0.5f);
  EXPECT_NEAR(icon().y, 1030, 0.5f);
  ids->ShutDown();
  EXPECT_FALSE(ids->enabled());
  // The icon is kept, not destroyed, and is parked far beyond a screen 1080 pixels high.
  EXPECT_EQ(ids->m_icon->localPosition().y, 5000);
}

TEST(IndicatorDistance, ReadsTensOfMetresNearAndTenthsOfAKilometreFar) {
  const std::pair<float, const char*> cases[] = {{0, "0 m"},      {84, "80 m"},     {85, "90 m"},       {994, "990 m"},
                                                 {995, "1.0 km"}, {1249, "1.2 km"}, {12345, "12.3 km"}, {-1, ""},
                                                 {kNaN, ""},      {kInf, ""}};
  // Below 995 m the value rounds to the nearest ten, so 84 gives 80 and 85 gives 90. From 995 m
  // that rounding would reach 1000, so the text changes to kilometres with one decimal. Negative
  // and non-finite distances give an empty text.
  for (auto [metres, text] : cases) EXPECT_EQ(IndicatorScript::distanceText(metres), text) << metres;
}

TEST_F(MarkersTest, OffTheViewTheIconIsAnArrowOnTheEdgeTurnedToTheTargetWithItsDistance) {
  Sprite& onScreen = engine->assets().add<Sprite>("OnScreen");
  Sprite& arrow = engine->assets().add<Sprite>("Arrow");
  ids->m_targetIconOnScreen = &onScreen;
  ids->m_targetIconOffScreen = &arrow;
  SceneObject& target = object("Target");
  ids->_skipWaiting = true;
  ids->AssingTarget(&target);
  const Vec3 up{0, 1, 0};
  struct Case {
    const char* what;
    Vec3 at;
    bool isArrow;
    Vec3 points;  ///< where the arrow's tip looks on screen
    const char* distance;
  } cases[] = {
      {"ahead, in view: the marker, upright", {0, 0, 20}, false, up, "20 m"},
      {"far off to the right: an arrow pointing right", {400, 0, 20}, true, {1, 0, 0}, "400 m"},
      {"far off to the left: an arrow pointing left", {-400, 0, 20}, true, {-1, 0, 0}, "400 m"},
      {"below the view: an arrow pointing down", {0, -300, 10}, true, {0, -1, 0}, "300 m"},
      {"straight behind: an arrow pointing down (turn round)", {0, 0, -50}, true, {0, -1, 0}, "50 m"},
      {"behind on the right: down and to the right", {60, 0, -60}, true, {0.7071f, -0.7071f, 0}, "80 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target.transform().setPosition(c.at);
    // Covers the half-second wait and the flight after the first assignment; later cases only move
    // the same target, with no new assignment.
    runSeconds(1.2);
    EXPECT_EQ(ids->m_iconImage->sprite.get(), c.isArrow ? &arrow : &onScreen);
    // Turning the up vector by the icon's rotation gives the direction of the tip, which avoids
    // comparing angles that may differ by a full turn.
    const Vec3 tip = ids->m_icon->rotation() * up;
    EXPECT_NEAR(tip.x, c.points.x, 0.02f);
    EXPECT_NEAR(tip.y, c.points.y, 0.02f);
    ASSERT_TRUE(ids->m_distance);
    // The length of the target's position, rounded as in the distance table: (60, 0, -60) is about
    // 84.9 m away and reads "80 m".
    EXPECT_EQ(ids->m_distance->text, c.distance);
    // The arrow keeps inside its ring, clear of the corners; the label stays on screen.
    if (c.isArrow) {
      // kArrowRing holds the ring's half-axes as fractions of the screen's width and height.
      // Dividing the offset from the centre by them turns the ellipse into a unit circle, so the
      // squares must add up to 1.
      const float ex = (icon().x - 960) / (IndicatorScript::kArrowRing.x * 1920);
      const float ey = (icon().y - 540) / (IndicatorScript::kArrowRing.y * 1080);
      EXPECT_NEAR(ex * ex + ey * ey, 1, 0.01f);
    }
    const Vec3 label = ids->m_distance->sceneObject().transform().position();
    EXPECT_GT(label.x, 0);
    EXPECT_LT(label.x, 1920);
    EXPECT_GT(label.y, 0);
    EXPECT_LT(label.y, 1080);
  }
}

TEST_F(MarkersTest, TheObjectiveStaysAfterTheBannerFadesAndGoesWithTheMission) {
  // The plate starts inactive and the indicator is given only the text inside it, so the
  // activeSelf checks show that the text's parent is what gets switched.
  SceneObject& plate = object("Objective", canvas, false);
  ids->Objective = &label("Text", &plate);
  SceneObject& target = object("Target");
  target.transform().setPosition({0, 0, 20});
  ids->ChangeText("Take the crates to the farm");
  ids->AssingTarget(&target);
  runSeconds(5);
  EXPECT_EQ(ids->QuestText->color.a, 0);
  EXPECT_TRUE(plate.activeSelf());
  EXPECT_EQ(ids->Objective->text, "Take the crates to the farm");
  ids->ShutDown();
  EXPECT_FALSE(plate.activeSelf());
  EXPECT_EQ(ids->Objective->text, "");
}

TEST_F(MarkersTest, WithoutItsOwnCameraTheIconFollowsWhicheverCameraShowsTheScene) {
  // One indicator for every vehicle of a map, each vehicle bringing its own camera.
  ids->mainCamera = nullptr;
  // Leaves the vehicle's camera as the only active one. Seen from z = 40 the target at z = 20 is
  // behind, which gives the top-right corner; the first camera would have put the icon at 960,
  // 540.
  camera->sceneObject().setActive(false);
  SceneObject& second = object("VehicleCamera");
  second.transform().setPosition({0, 0, 40});
  second.addComponent<Camera>();
  SceneObject& target = object("Target");
  target.transform().setPosition({0, 0, 20});  // ahead of the first camera, behind the second
  ids->_skipWaiting = true;
  ids->AssingTarget(&target);
  runSeconds(1.2);
  EXPECT_NEAR(icon().x, 1870, 0.5f);
  EXPECT_NEAR(icon().y, 1030, 0.5f);
}

TEST_F(MarkersTest, SkippingTheBannerFliesAfterHalfASecondAndAnEarlierWaitIsNotCancelled) {
  SceneObject& a = object("A");
  a.transform().setPosition({0, 0, 20});
  ids->_skipWaiting = true;
  ids->AssingTarget(&a);
  EXPECT_EQ(ids->QuestText->color.a, 0);
  runSeconds(1.2);
  EXPECT_EQ(ids->Lerper, 1);
  ids->_skipWaiting = false;
  ids->AssingTarget(&a);  // waits 3 s ...
  runSeconds(1);
  ids->AssingTarget(&a);  // ... and this one's 3 s does not push the first one back
  // Now 3.1 s after the first of the two calls but 2.1 s after the second, so only the first wait
  // has run out.
  runSeconds(2.1);
  EXPECT_GT(ids->Lerper, 0);
}

TEST_F(MarkersTest, ALabelFadesInHoldsAndFadesOutAndAWakeRestartsIt) {
  SceneObject& o = object("Title");
  auto& t = o.addComponent<QuestTexts>();
  t._text = &label("TitleText", canvas);
  t.WakeMe("Haul the logs");
  EXPECT_EQ(t._text->text, "Haul the logs");
  // The fade-in takes one second, so half of it gives alpha 0.5.
  runSeconds(0.5);
  EXPECT_NEAR(t._text->color.a, 0.5f, 0.03f);
  runSeconds(2.4);
  EXPECT_EQ(t._text->color.a, 1);
  runSeconds(0.6);  // 3 s after the wake: fading
  EXPECT_NEAR(t._text->color.a, 0.5f, 0.05f);
  // Wakes the label halfway through its fade-out, 3.5 s after the first wake; the alpha must start
  // again from 0, not carry on from 0.5.
  t.WakeMe("Again");
  EXPECT_EQ(t._col.a, 0);
  runSeconds(1.1);
  EXPECT_EQ(t._text->color.a, 1);
  // The first wake's sleep has fired already; the second one's comes 3 s after it.
  runSeconds(2.2);
  EXPECT_LT(t._text->color.a, 1);
  // 4.5 s after the second wake: one second of fade-out has followed the 3 s mark, and the
  // component has switched itself off.
  runSeconds(1.2);
  EXPECT_EQ(t._text->color.a, 0);
  EXPECT_FALSE(t.enabled());
}

TEST_F(MarkersTest, TheFinishGlowSweepsOnRealTimeWhileGameTimeStands) {
  SceneObject& glow = object("Glow", canvas);
  auto& g = glow.addComponent<FinishGlowLerp>();
  Image& img = object("GlowImage", canvas).addComponent<Image>();
  img.color = {1, 0.8f, 0, 1};
  g._glow = &img;
  SceneObject& from = object("From");
  SceneObject& to = object("To");
  to.transform().setPosition({300, 0, 0});
  g._ts = {&from.transform(), &to.transform()};
  // With game time stopped, any progress below must come from unscaled time.
  engine->time().setTimeScale(0);
  // Half of a 3 s sweep: x is 150 of 300 and alpha has dropped from 1 to 0.5. The green check
  // shows that the image keeps its own colour and only alpha changes.
  runSeconds(1.5);
  EXPECT_NEAR(glow.transform().position().x, 150, 3);
  EXPECT_NEAR(img.color.a, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(img.color.g, 0.8f);
  runSeconds(1.6);
  EXPECT_FALSE(g.enabled());
  EXPECT_EQ(img.color.a, 0);
}

TEST_F(MarkersTest, AMarkerIsColouredByItsPlaceAmongItsSiblings) {
  SceneObject& nodes = object("Nodes");
  std::vector<QuestNeedle*> n;
  // All four siblings are made before a colour is read, because the colour depends on how many
  // there are.
  for (int i = 0; i < 4; ++i) n.push_back(&object("W" + std::to_string(i), &nodes).addComponent<QuestNeedle>());
  EXPECT_EQ(n[0]->gizmoColor(), (Color{1, 0, 0, 1}));
  // Blue is the index over the sibling count and red is the rest: 2 / 4 gives half and half,
  // whereas dividing by the last index, 3, would give a third and two thirds.
  EXPECT_EQ(n[2]->gizmoColor(), (Color{0.5f, 0, 0.5f, 1}));
}

}  // namespace
}  // namespace snow::test
