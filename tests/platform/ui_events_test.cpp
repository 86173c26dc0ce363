// Pointer input routed to the user interface.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Checks on a bare canvas how pointer presses turn into clicks, trigger events and control
// changes. The fixture makes image widgets and a Target component that records what bound calls do
// to it; tests add a control or trigger to a widget, queue pointer events and run frames to have
// them handled. Pointer results are therefore read after a frame, while values set from code act
// at once.
class Target : public Component {
 public:
  int presses = 0;
  std::string last;
  void Press() { ++presses; }
  void Set(std::string v) { last = v; }
  static void describe(ClassBuilder<Target>& b) { b.operation("Press", &Target::Press).operation("Set", &Target::Set); }
};

class UiEventsTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { r.add<Target>("Target"); }
  void SetUp() override {
    EngineFixture::SetUp();
    canvas = &scene().createObject("Canvas", nullptr, true);
    canvas->addComponent<Canvas>();
    target = &scene().createObject("Target").addComponent<Target>();
  }
  // Position means the widget's centre, measured from the parent's lower left corner, with the
  // canvas as parent when none is given. Later siblings lie above earlier ones.
  SceneObject& widget(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = scene().createObject(name, parent ? parent : canvas, true);
    o.rectTransform()->setAnchors({0, 0}, {0, 0});
    o.rectTransform()->setSizeDelta(size);
    o.rectTransform()->setAnchoredPosition(pos);
    o.addComponent<Image>();
    return o;
  }
  // op must be a name from describe(); no argument is stored with the call.
  BoundCall bind(const char* op) {
    return BoundCall{Ref<Component>(target), target->type().operation(op), {}};
  }
  void tap(Vec2 p) {
    engine->input().queuePointerDown(1, p);
    runFrames(1);
    // Sent only after a frame with the pointer down, so press and release are seen one after the
    // other.
    engine->input().queuePointerUp(1, p);
    runFrames(1);
  }
  SceneObject* canvas = nullptr;
  Target* target = nullptr;
};

TEST_F(UiEventsTest, ATapClicksTheTopmostButtonOnly) {
  SceneObject& below = widget("Below", {100, 100}, {100, 100});
  below.addComponent<Button>().onClick.calls.push_back(bind("Press"));
  SceneObject& above = widget("Above", {100, 100}, {50, 50});
  Button& top = above.addComponent<Button>();
  int topClicks = 0;
  top.onClick.listeners.push_back([&](const std::string&) { ++topClicks; });
  tap({100, 100});
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(target->presses, 0);
  // 40 from the centre: beyond the small button's half size of 25, within the large one's 50.
  tap({140, 140});  // outside the small one
  EXPECT_EQ(target->presses, 1);
  above.setActive(false);
  tap({100, 100});
  EXPECT_EQ(target->presses, 2);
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
  // Leaves the knob as the only thing that can be hit, so the events must pass up to the panel's
  // trigger.
  panel.getComponent<Image>()->raycastTarget = false;
  EventTrigger& t = panel.addComponent<EventTrigger>();
  std::vector<std::string> seen;
  t.pointerDown.listeners.push_back([&](const std::string&) { seen.push_back("down"); });
  t.drag.listeners.push_back([&](const std::string&) { seen.push_back("drag"); });
  t.pointerUp.listeners.push_back([&](const std::string&) { seen.push_back("up"); });
  SceneObject& knob = widget("Knob", {0, 0}, {20, 20}, &panel);
  knob.rectTransform()->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  knob.rectTransform()->setAnchoredPosition({0, 0});
  engine->input().queuePointerDown(7, {200, 200});
  runFrames(1);
  // 60 above the centre, past the panel's half height of 50: the trigger keeps the pointer it was
  // pressed with.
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
  target->last.clear();
  s.setValue(0.25f);
  EXPECT_EQ(target->last, "");
  s.setValue(7);  // clamped to the range
  EXPECT_EQ(s.value(), 1.0f);
  // A press on the slider's left end sets its minimum.
  tap({201, 300});
  // The slider's left end is at 300 - 100 = 200, so 201 is 1 / 200 of the way.
  EXPECT_NEAR(s.value(), 0.005f, 1e-3f);

  Toggle& t = widget("T", {500, 500}, {40, 40}).addComponent<Toggle>();
  int changes = 0;
  t.onValueChanged.listeners.push_back([&](const std::string&) { ++changes; });
  t.setIsOn(true);
  t.setIsOn(true);
  t.setIsOnWithoutNotify(false);
  tap({500, 500});
  EXPECT_TRUE(t.isOn());
  // One for the first setIsOn(true), none for the repeat or the silent change, one for the tap.
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace snow::test
