// Every scene a player reaches, on the screens players have: each control on show answers a
// press at its centre, so no other control or panel lies over it; a map's target icon, made
// while the level runs, draws under its screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_events.h"
#include "tests/support/game_fixture.h"

namespace snow::test {
namespace {

bool within(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr)
    if (o == ancestor) return true;
  return false;
}

/// "PATH (covered by PATH)" for each control on show whose centre another graphic takes.
std::vector<std::string> coveredControls(Engine& engine, Vec2 screen) {
  Scene& scene = engine.scene();
  engine.ui().layOut(scene, screen);
  std::vector<SceneObject*> controls;
  for (Button* b : scene.findAll<Button>()) controls.push_back(&b->sceneObject());
  for (EventTrigger* t : scene.findAll<EventTrigger>()) controls.push_back(&t->sceneObject());
  std::vector<std::string> out;
  for (SceneObject* c : controls) {
    Graphic* own = c->getComponent<Graphic>();
    RectTransform* rect = c->transform().asRect();
    if (!c->activeInHierarchy() || !own || !own->raycastTarget || !rect) continue;
    Vec3 centre = rect->worldCenter();
    // A panel slid off the screen (the garage's closed windows) shows nothing to press.
    if (centre.x < 0 || centre.y < 0 || centre.x > screen.x || centre.y > screen.y) continue;
    Graphic* top = engine.ui().hit(scene, {centre.x, centre.y});
    if (!top || !within(&top->sceneObject(), c))
      out.push_back(c->path() + " (covered by " + (top ? top->sceneObject().path() : std::string("nothing")) + ")");
  }
  return out;
}

TEST(ScreenLayout, EveryControlOnShowTakesAPressAtItsCentre) {
  const char* const scenes[] = {"TutorialScene",
                                "Garage",
                                "DriveTest",
                                "Level_0_lightmap_progress",
                                "Uphill_Optimization",
                                "village_env_optimized",
                                "Mountain_to_field_Optimised"};
  // The window's default, a wide phone and a 4:3 tablet.
  const Vec2 screens[] = {{1280, 720}, {2400, 1080}, {2048, 1536}};
  for (const char* name : scenes) {
    auto engine = startGame(name, 0);
    ASSERT_TRUE(engine) << name;
    for (int i = 0; i < 5; ++i) engine->runFrame(1.0f / 60);
    for (Vec2 screen : screens)
      for (const std::string& c : coveredControls(*engine, screen))
        ADD_FAILURE() << name << " at " << screen.x << "x" << screen.y << ": " << c;
  }
}

/// Where `o` draws: its root canvas's sorting order, then its place in that canvas's tree.
std::pair<int, int> drawSlot(const SceneObject& o) {
  const Transform* root = &o.transform();
  while (root->parent()) root = root->parent();
  const Canvas* canvas = root->sceneObject().getComponent<Canvas>();
  int index = 0, found = -1;
  auto walk = [&](auto& self, const Transform& t) -> void {
    if (&t == &o.transform()) found = index;
    ++index;
    for (const Transform* c : t.children()) self(self, *c);
  };
  walk(walk, *root);
  return {canvas ? canvas->sortingOrder : 0, found};
}

TEST(ScreenLayout, TheTargetIconDrawsUnderTheLevelsScreens) {
  for (const char* map :
       {"Level_0_lightmap_progress", "Uphill_Optimization", "village_env_optimized", "Mountain_to_field_Optimised"}) {
    auto engine = startGame(map, 0);
    ASSERT_TRUE(engine) << map;
    engine->runFrame(1.0f / 60);
    SceneObject* icon = engine->scene().findPath("IconCanvas/Indicator: OTI icon");
    if (!icon) icon = engine->scene().findPath("Canvas/Indicator: OTI icon");
    ASSERT_TRUE(icon) << map;
    for (const char* screen :
         {"Canvas/WinLayer", "Canvas/FailLayer", "Canvas/NoNewObj", "Canvas/Controls", "Canvas/PauseLayer/PauseMenu"}) {
      SceneObject* s = engine->scene().findPath(screen);
      ASSERT_TRUE(s) << map << ": " << screen;
      EXPECT_LT(drawSlot(*icon), drawSlot(*s)) << map << ": the icon draws over " << screen;
    }
  }
}

}  // namespace
}  // namespace snow::test
