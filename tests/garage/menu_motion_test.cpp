// The garage's panels: slides, stretches, window pops and bobbing.
#include <gtest/gtest.h>

#include "app/game.h"
#include "garage/MenuElementMover.h"
#include "garage/MenuPiston.h"
#include "garage/MenuStrecher.h"
#include "garage/WindowToggler.h"
#include "platform/ui/canvas.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

class MenuMotionTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  void SetUp() override {
    // The base set-up has to run before scene() is used for the canvas.
    EngineFixture::SetUp();
    canvas = &scene().createObject("Canvas", nullptr, true);
    canvas->addComponent<Canvas>();
  }
  // Closing moves the panel 500 down. At speed s the whole way takes 1 / s seconds.
  MenuElementMover& mover(float speed) {
    SceneObject& o = scene().createObject("Panel", canvas, true);
    auto& m = o.addComponent<MenuElementMover>();
    m.Rect = o.rectTransform();
    m.OpenPos = {0, 0};
    m.ClosePos = {0, -500};
    m.speed = speed;
    m.setEnabled(false);
    return m;
  }
  SceneObject* canvas = nullptr;
};

TEST_F(MenuMotionTest, ASlideAtSpeedTwoTakesHalfASecondThenSwitchesOff) {
  MenuElementMover& m = mover(2);
  m.Move(true);
  // Each frame adds 2 / 60, so 29 frames reach about 0.967 and a height of about -483, inside the
  // range checked below.
  runFrames(29, 1.0f / 60);
  EXPECT_TRUE(m.enabled());
  EXPECT_LT(m.Rect->anchoredPosition().y, -450);
  EXPECT_GT(m.Rect->anchoredPosition().y, -500);
  runFrames(2, 1.0f / 60);  // reaches 1 at 0.5 s; the next frame settles it and stops
  EXPECT_FALSE(m.enabled());
  EXPECT_EQ(m.lerper, 1);
  EXPECT_EQ(m.Rect->anchoredPosition(), Vec2(0, -500));
  // At rest it costs nothing and stays put.
  runFrames(10);
  EXPECT_EQ(m.Rect->anchoredPosition(), Vec2(0, -500));
}

TEST_F(MenuMotionTest, ASlideSentBackReversesFromWhereItIs) {
  MenuElementMover& m = mover(1);
  m.Move(true);
  // At speed 1 a frame adds 1 / 60, and 24 of them make 0.4.
  runFrames(24, 1.0f / 60);  // 0.4 of the way
  EXPECT_NEAR(m.lerper, 0.4f, 1e-4);
  m.Move(false);
  runFrames(1, 1.0f / 60);
  // One frame back from 0.4 gives about 0.383, which is a height of about -192. A restart from
  // either end would give a value near 0 or 1.
  EXPECT_NEAR(m.lerper, 0.4f - 1.0f / 60, 1e-4);  // no jump to either end
  EXPECT_NEAR(m.Rect->anchoredPosition().y, -500 * m.lerper, 1e-2);
  // The way that is left, about 0.383, takes less than half a second.
  runSeconds(0.5);
  EXPECT_FALSE(m.enabled());
  EXPECT_EQ(m.Rect->anchoredPosition(), Vec2(0, 0));
}

TEST_F(MenuMotionTest, AStretchHidesItsTextUntilFullyOpenAgain) {
  SceneObject& o = scene().createObject("Strip", canvas, true);
  SceneObject& label = scene().createObject("Label", &o, true);
  auto& s = o.addComponent<MenuStrecher>();
  s.Rect = o.rectTransform();
  s.OpenSize = {400, 100};
  s.CloseSize = {100, 100};
  // A full stretch takes a quarter of a second, so the half-second waits below are long enough for
  // it to finish.
  s.speed = 4;
  s.myText = &label;
  s.setEnabled(false);
  s.Move(true);
  // Checked before a frame has run: Move() itself hides the text and does not leave it to the
  // first update.
  EXPECT_FALSE(label.activeSelf());  // at once
  runSeconds(0.5);
  EXPECT_FALSE(s.enabled());
  EXPECT_EQ(s.Rect->sizeDelta(), Vec2(100, 100));
  s.Move(false);
  runFrames(5);
  EXPECT_FALSE(label.activeSelf());  // still on its way
  runSeconds(0.5);
  EXPECT_TRUE(label.activeSelf());
  EXPECT_EQ(s.Rect->sizeDelta(), Vec2(400, 100));
}

TEST_F(MenuMotionTest, AWindowPopsBetweenItsMarksAndScales) {
  // The marks are separate objects, since the window moves and would carry along a mark that was
  // part of it.
  SceneObject& shut = scene().createObject("Shut");
  SceneObject& open = scene().createObject("Open");
  shut.transform().setPosition({100, 0, 0});
  open.transform().setPosition({500, 300, 0});
  SceneObject& w = scene().createObject("Window");
  auto& t = w.addComponent<WindowToggler>();
  t.MyTransform = &w.transform();
  t.OpenPos = &open.transform();
  t.ClosePos = &shut.transform();
  t.Speed = 4;
  t.setEnabled(false);
  t.Toggle();
  EXPECT_TRUE(t.isOpen());
  // Six frames at speed 4 make 6 * 4 / 60 = 0.4. The scale is then 0.4 and x is 100 + 0.4 * 400 =
  // 260.
  runFrames(6, 1.0f / 60);  // 0.4 of the way
  EXPECT_NEAR(w.transform().localScale().x, 0.4f, 1e-3);
  EXPECT_NEAR(w.transform().position().x, 260, 0.5);
  runSeconds(0.5);
  EXPECT_FALSE(t.enabled());
  EXPECT_EQ(t.Lerper, 1);
  EXPECT_EQ(w.transform().localScale(), Vec3::one());
  EXPECT_NEAR(w.transform().position().y, 300, 1e-3);
  // The second toggle runs the same way backwards and ends at scale zero, where the window can no
  // longer be seen.
  t.Toggle();
  runSeconds(0.5);
  EXPECT_EQ(t.Lerper, 0);
  EXPECT_EQ(w.transform().localScale(), Vec3(0, 0, 0));
}

TEST_F(MenuMotionTest, APistonBobsAboveWhereItStarted) {
  SceneObject& o = scene().createObject("Bubble");
  o.transform().setPosition({3, 2, 1});
  auto& p = o.addComponent<MenuPiston>();
  p.totalPush = 0.5f;
  p.speed = 1;
  // Start values beyond any height reached here, so the first frame replaces both.
  float lowest = 100, highest = -100;
  for (int i = 0; i < 120; ++i) {
    runFrames(1, 1.0f / 60);
    float y = o.transform().position().y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    // The bobbing must change the height alone and leave x at its start value.
    ASSERT_FLOAT_EQ(o.transform().position().x, 3);
  }
  EXPECT_GE(lowest, 2.0f - 1e-5f);
  // The top is the start height plus totalPush, 2 + 0.5. The tolerance is wider here because a
  // frame need not fall exactly on the highest point.
  EXPECT_NEAR(highest, 2.5f, 0.02f);
  // The start height is still the one from before the first frame. If it followed the moving
  // object, the bobbing would drift.
  EXPECT_FLOAT_EQ(p._sp, 2);
}

}  // namespace
}  // namespace snow::test
