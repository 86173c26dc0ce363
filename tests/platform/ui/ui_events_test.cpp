// Pointer input routed to the user interface.
#include <gtest/gtest.h>

#include "platform/device_info.h"
#include "platform/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_events.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Feeds raw pointer and key events into the engine's input queue and checks which control on a
// canvas reacts. Queued events take effect when a frame runs, so a test queues, runs frames, then
// looks. Clicks are counted either through a bound call to an operation of the shared Target
// component or through a lambda listener. A second fixture adds one button with instant fades, to
// follow its visual state frame by frame.
class Target : public Component {
 public:
  int presses = 0;
  std::string last;
  void Press() { ++presses; }
  void Set(std::string v) { last = v; }
  static void describe(ClassBuilder<Target>& b) { b.operation("Press", &Target::Press).operation("Set", &Target::Set); }
};

constexpr InputSource kEscape[] = {{InputSource::Kind::Key, "Escape", 1}};
constexpr InputAction kPause{"Pause", "pauses", kEscape, InputContext::Any};

class UiEventsTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    r.add<Target>("Target");
    r.inputActions().declare(kPause);
  }
  void SetUp() override {
    EngineFixture::SetUp();
    canvas = &scene().createObject("Canvas", nullptr, true);
    canvas->addComponent<Canvas>();
    target = &scene().createObject("Target").addComponent<Target>();
  }
  // Anchored to the parent's lower left corner, so pos is the widget's centre: {100, 100} with
  // size {100, 100} covers 50 to 150 on both axes. Of two overlapping siblings, the one made later
  // lies on top.
  SceneObject& widget(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = scene().createObject(name, parent ? parent : canvas, true);
    o.rectTransform()->setAnchors({0, 0}, {0, 0});
    o.rectTransform()->setSizeDelta(size);
    o.rectTransform()->setAnchoredPosition(pos);
    o.addComponent<Image>();
    return o;
  }
  // The operation is looked up by the name given in describe(), so op must be one registered
  // there. The argument is left empty; a control that reports a value passes it in itself, as the
  // slider does with Set.
  BoundCall bind(const char* op) { return BoundCall{Ref<Component>(target), target->type().operation(op), {}}; }
  // Down and up go through separate frames, so the control sees a held press before the release.
  void tap(Vec2 p) {
    engine->input().queuePointerDown(1, p);
    runFrames(1);
    engine->input().queuePointerUp(1, p);
    runFrames(1);
  }
  SceneObject* canvas = nullptr;
  Target* target = nullptr;
};

TEST_F(UiEventsTest, ATapClicksTheTopmostButtonOnly) {
  SceneObject& below = widget("Below", {100, 100}, {100, 100});
  below.addComponent<Button>().onClick.calls.push_back(bind("Press"));
  // Made second, so it covers the middle of the lower button: 75 to 125 against 50 to 150. The tap
  // at 140 misses it and reaches the one below.
  SceneObject& above = widget("Above", {100, 100}, {50, 50});
  Button& top = above.addComponent<Button>();
  int topClicks = 0;
  top.onClick.listeners.push_back([&](const std::string&) { ++topClicks; });
  tap({100, 100});
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(target->presses, 0);
  tap({140, 140});  // outside the small one
  EXPECT_EQ(target->presses, 1);
  above.setActive(false);
  tap({100, 100});
  EXPECT_EQ(target->presses, 2);
}

// A mouse lets go of one control and clicks another before the next frame: both count.
TEST_F(UiEventsTest, AClickRightAfterAReleaseInTheSameFrameStillClicks) {
  widget("Held", {100, 100}, {100, 100}).addComponent<Button>();
  SceneObject& other = widget("Other", {400, 100}, {100, 100});
  int clicks = 0;
  other.addComponent<Button>().onClick.listeners.push_back([&](const std::string&) { ++clicks; });
  engine->input().queuePointerDown(0, {100, 100});
  runFrames(1);
  engine->input().queuePointerUp(0, {100, 100});
  // Release, press and second release all wait in the queue together. If the new press were merged
  // with the old touch of the same id, the click on Other would be lost.
  engine->input().queuePointerDown(0, {400, 100});
  engine->input().queuePointerUp(0, {400, 100});
  runFrames(3);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(engine->input().touchById(0));
}

TEST_F(UiEventsTest, AReleaseAwayFromTheButtonIsNoClick) {
  widget("B", {100, 100}, {50, 50}).addComponent<Button>().onClick.calls.push_back(bind("Press"));
  engine->input().queuePointerDown(1, {100, 100});
  runFrames(1);
  engine->input().queuePointerMove(1, {300, 300});
  engine->input().queuePointerUp(1, {300, 300});
  runFrames(1);
  EXPECT_EQ(target->presses, 0);
}

TEST_F(UiEventsTest, EventTriggersGetDownDragAndUpFromTheirChildImage) {
  SceneObject& panel = widget("Panel", {200, 200}, {100, 100});
  // The panel's own image is taken out of hit testing, so a press can only arrive through the knob
  // and has to climb to the trigger on its parent.
  panel.getComponent<Image>()->raycastTarget = false;
  EventTrigger& t = panel.addComponent<EventTrigger>();
  std::vector<std::string> seen;
  t.pointerDown.listeners.push_back([&](const std::string&) { seen.push_back("down"); });
  t.drag.listeners.push_back([&](const std::string&) { seen.push_back("drag"); });
  t.pointerUp.listeners.push_back([&](const std::string&) { seen.push_back("up"); });
  SceneObject& knob = widget("Knob", {0, 0}, {20, 20}, &panel);
  // widget() anchors to the parent's corner; moved to the middle, the knob is centred on {200,
  // 200}, right under the press. Left at the corner it would sit around {150, 150} and be missed.
  knob.rectTransform()->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  knob.rectTransform()->setAnchoredPosition({0, 0});
  engine->input().queuePointerDown(7, {200, 200});
  runFrames(1);
  // At y 260 the pointer has left both the knob and the panel, which ends at 250. Drag and up
  // still go to the trigger that took the press.
  engine->input().queuePointerMove(7, {200, 260});
  runFrames(1);
  EXPECT_EQ(engine->input().pointerPosition(), (Vec2{200, 260}));
  engine->input().queuePointerUp(7, {200, 260});
  runFrames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "drag", "up"}));
}

TEST_F(UiEventsTest, SettingControlsFromCodeRunsChangeCallsOnlyOnChange) {
  Slider& s = widget("S", {300, 300}, {200, 20}).addComponent<Slider>();
  s.onValueChanged.calls.push_back(bind("Set"));
  s.setValue(0.25f);
  EXPECT_EQ(target->last, "0.25");
  // Emptied by hand so that a second call with the same value would show up as text again.
  target->last.clear();
  s.setValue(0.25f);
  EXPECT_EQ(target->last, "");
  s.setValue(7);  // clamped to the range
  EXPECT_EQ(s.value(), 1.0f);
  // A press on the slider's left end sets its minimum.
  tap({201, 300});
  // The track runs from 200 to 400, so a press at 201 gives (201 - 200) / 200 = 0.005.
  EXPECT_NEAR(s.value(), 0.005f, 1e-3f);

  Toggle& t = widget("T", {500, 500}, {40, 40}).addComponent<Toggle>();
  int changes = 0;
  t.onValueChanged.listeners.push_back([&](const std::string&) { ++changes; });
  t.setIsOn(true);
  t.setIsOn(true);
  // Silent, so the count stays at 1 while the toggle goes off; the tap then switches it on and
  // makes it 2.
  t.setIsOnWithoutNotify(false);
  tap({500, 500});
  EXPECT_TRUE(t.isOn());
  EXPECT_EQ(changes, 2);
}

// Laying the user interface out walks every rect: it must happen when the screen or the canvas
// changes, not every frame.
TEST_F(UiEventsTest, LayoutRunsOnlyWhenTheScreenOrTheCanvasChanges) {
  engine->device().screenWidth = 1280;
  engine->device().screenHeight = 720;
  Canvas& c = *canvas->getComponent<Canvas>();
  c.referenceResolution = {1280, 720};
  SceneObject& corner = widget("Corner", {50, 50}, {40, 40});
  corner.rectTransform()->setAnchors({1, 1}, {1, 1});  // 50 px in from... beyond the top right
  runFrames(1);
  const int first = c.layoutCount();
  EXPECT_EQ(first, 1);
  Vec3 before = corner.transform().position();
  runFrames(30);
  EXPECT_EQ(c.layoutCount(), first) << "laid out again though nothing changed";

  engine->device().screenWidth = 2560;  // the window grew
  engine->device().screenHeight = 1440;
  // Width and height changed separately, yet a single layout picks up both. The corner moves from
  // 1280 + 50 = 1330 to 2560 + 2 * 50 = 2660 across.
  runFrames(1);
  EXPECT_EQ(c.layoutCount(), first + 1);
  Vec3 after = corner.transform().position();
  EXPECT_NEAR(after.x, 2 * before.x, 1e-3f);  // twice the scale, anchored to the corner
  EXPECT_NEAR(after.y, 2 * before.y, 1e-3f);
  runFrames(5);
  EXPECT_EQ(c.layoutCount(), first + 1);

  c.referenceResolution = {640, 360};
  runFrames(1);
  EXPECT_EQ(c.layoutCount(), first + 2);
}

// Adds one bound button whose tint can be checked after each frame. It covers 70 to 130 across and
// 80 to 120 up, which decides the points the tests press and slide to.
class ButtonTransitionTest : public UiEventsTest {
 protected:
  void SetUp() override {
    UiEventsTest::SetUp();
    SceneObject& o = widget("Button", {100, 100}, {60, 40});
    button = &o.addComponent<Button>();
    // With no fade the tint reaches its target in the same frame as the state changes, so
    // expectState can compare exactly.
    button->fadeDuration = 0;
    button->onClick.calls.push_back(bind("Press"));
    image = o.getComponent<Image>();
    image->color = {0.2f, 0.3f, 0.4f, 1};
    runFrames(1);
  }
  /// The state and the tint its graphic shows after the frame.
  void expectState(Button::State s, Color tint) {
    // Input queued before the call is handled in this frame, so each call moves the test on by one
    // frame.
    runFrames(1);
    EXPECT_EQ(static_cast<int>(button->state()), static_cast<int>(s));
    EXPECT_EQ(image->tint, tint);
  }
  Button* button = nullptr;
  Image* image = nullptr;
};

TEST_F(ButtonTransitionTest, PressHoldAndReleaseOutsideShowPressedThenNormalWithoutAClick) {
  expectState(Button::State::Normal, button->normalColor);
  engine->input().queuePointerDown(1, {100, 100});
  expectState(Button::State::Pressed, button->pressedColor);
  expectState(Button::State::Pressed, button->pressedColor);  // held
  engine->input().queuePointerMove(1, {300, 300});            // slides off while held
  expectState(Button::State::Normal, button->normalColor);
  engine->input().queuePointerMove(1, {105, 100});  // and back on
  expectState(Button::State::Pressed, button->pressedColor);
  engine->input().queuePointerMove(1, {300, 300});
  engine->input().queuePointerUp(1, {300, 300});  // released outside
  expectState(Button::State::Normal, button->normalColor);
  EXPECT_EQ(target->presses, 0);
  EXPECT_EQ(image->color, (Color{0.2f, 0.3f, 0.4f, 1}));  // the content's colour stays

  tap({100, 100});  // a real tap clicks and ends normal
  EXPECT_EQ(target->presses, 1);
  expectState(Button::State::Normal, button->normalColor);
}

TEST_F(ButtonTransitionTest, HoverHighlightsAndADisabledButtonShowsItAndIgnoresTaps) {
  // Hover is set on the interface directly and stays until set again; a press covers it with
  // Pressed, and the release brings it back.
  engine->ui().setHover(Vec2{100, 100});
  expectState(Button::State::Highlighted, button->highlightedColor);
  engine->input().queuePointerDown(0, {100, 100});
  expectState(Button::State::Pressed, button->pressedColor);
  engine->input().queuePointerUp(0, {100, 100});
  expectState(Button::State::Highlighted, button->highlightedColor);  // the mouse is still over it
  engine->ui().setHover(Vec2{400, 400});
  expectState(Button::State::Normal, button->normalColor);

  button->interactable = false;
  expectState(Button::State::Disabled, button->disabledColor);
  tap({100, 100});
  EXPECT_EQ(target->presses, 1);  // the hovered click above only
  EXPECT_EQ(image->shownColor().a, 0.55f);

  // A fade takes its time in real time, also while the game is paused.
  button->interactable = true;
  button->fadeDuration = 0.1f;
  engine->time().setTimeScale(0);
  // One frame is shorter than the 0.1 s fade, so the tint is still on its way; the six after it
  // finish the fade although game time stands still.
  runFrames(1);
  EXPECT_NE(image->tint, button->normalColor);
  runFrames(6);
  EXPECT_EQ(image->tint, button->normalColor);
}

TEST_F(UiEventsTest, AShortcutActionClicksItsButtonOncePerPress) {
  Button& pause = widget("Pause", {50, 50}, {40, 40}).addComponent<Button>();
  pause.shortcut = "Pause";
  pause.onClick.calls.push_back(bind("Press"));
  runFrames(1);
  engine->input().queueKeyDown("Escape");
  runFrames(3);  // held: one click
  EXPECT_EQ(target->presses, 1);
  engine->input().queueKeyUp("Escape");
  runFrames(1);
  engine->input().queueKeyDown("Escape");
  runFrames(1);
  EXPECT_EQ(target->presses, 2);
  engine->input().queueKeyUp("Escape");
  // The key up is taken in by the next frame, so the press after it is a fresh one and only
  // interactable can be what stops the click.
  pause.interactable = false;
  runFrames(1);
  engine->input().queueKeyDown("Escape");
  runFrames(1);
  EXPECT_EQ(target->presses, 2);
}

}  // namespace
}  // namespace snow::test
