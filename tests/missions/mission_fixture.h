#pragma once
// A small level built in code: the level controller "GameEngine" with its layers, the vehicle
// tagged "Player" (a free body, no gravity, so a test sets its speed), its cargo pool, the
// carrying-rules gauges, the indicator under a camera, the labels, the trigger volume and a runner.
#include <string>
#include <vector>

#include "app/game.h"
#include "core/prefs_store.h"
#include "missions/FinishGlowLerp.h"
#include "missions/GameEngine.h"
#include "missions/HumanCarryLicence.h"
#include "missions/IndicatorScript.h"
#include "missions/QuestManger.h"
#include "missions/QuestNeedle.h"
#include "missions/QuestTexts.h"
#include "missions/TaskTrigger.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_events.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/graphics.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/VehicleController.h"
#include "weather/WeatherEngine.h"

namespace snow::test {

class MissionFixture : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  PrefsStore& prefs() { return engine->prefs(); }

  SceneObject& object(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject& o = scene().createObject(name, parent, parent && parent->rectTransform());
    o.setActive(active);
    return o;
  }
  Text& label(const std::string& name, SceneObject* parent) { return object(name, parent).addComponent<Text>(); }

  /// The level controller, its layers, the audio holder and the cabin.
  void buildLevel() {
    canvas = &scene().createObject("Canvas", nullptr, true);
    canvas->addComponent<Canvas>();
    SceneObject& holder = object("GameEngine");
    ge = &holder.addComponent<GameEngine>();
    ge->setEnabled(false);
    ge->WinLayer = &object("WinLayer", canvas, false);
    ge->FailLayer = &object("FailLayer", canvas, false);
    ge->Restart = &object("Restart", canvas);
    ge->rewardObj = &object("Reward", ge->WinLayer.get());
    ge->RewardText = &label("RewardText", ge->WinLayer.get());
    ge->NoNewObj = &object("NoNewObj", canvas, false);
    for (const char* n : {"Time", "Distance", "Fuel"}) {
      SceneObject& row = object(std::string(n) + "Row", ge->WinLayer.get(), false);
      ge->Stats.push_back(&label(n, &row));
    }
    audio = &object("All Audio Sources");
    inCar = &object("InCar");
  }

  /// The vehicle tagged "Player" with two cargo pieces, hidden.
  void buildVehicle() {
    SceneObject& o = object("Truck", nullptr, false);
    o.tag = "Player";
    body = &o.addComponent<Rigidbody>();
    body->useGravity = false;
    body->mass = 8000;
    o.addComponent<BoxCollider>();
    car = &o.addComponent<VehicleController>();
    car->airDrag = 0;
    car->rollingResistance = 0;
    SceneObject& pool = object("Cargo", &o);
    car->cargoPool = &pool.transform();
    for (int i = 0; i < 2; ++i) object("Piece" + std::to_string(i), &pool, false);
    o.setActive(true);
  }

  /// The carrying rules with every gauge; inactive, as a level starts.
  void buildCarrying() {
    SceneObject& o = object("Licencer", nullptr, false);
    hcl = &o.addComponent<HumanCarryLicence>();
    SceneObject& frame = object("BarFrame", canvas);
    Image& bar = object("Bar", &frame).addComponent<Image>();
    hcl->FailBar = &bar;
    hcl->HeatIcon = &object("HeatIcon", canvas).addComponent<Image>();
    hcl->SpeedLimitObject = &object("SpeedSign", canvas);
    hcl->PaitentLife = &object("PatientLife", canvas);
    hcl->ExplosionHeat = &object("Heat", canvas);
    hcl->VelocityNeedle = object("Needle", canvas).rectTransform();
    hcl->NeedleLimit = 300;
    hcl->VelocityHolder = {0, 12};
    hcl->SpeedLimit = 30;
    hcl->PatientLifeTime = 90;
    sun = &object("Sun");
    sun->transform().setPosition({0, 100, 0});
    hcl->Sun = &sun->transform();
    hcl->Ray = &object("SunRay", nullptr, false);
  }

  /// Turns on the rule of `licence` (as a loading waypoint does) and runs its first frame.
  void load(Licences licence, bool ambulance = false) {
    hcl->Licence = licence;
    hcl->Ambulance = ambulance;
    hcl->sceneObject().setActive(true);
    runFrames(1);
  }

  /// km/h straight ahead; the body keeps it (no gravity, no ground).
  void drive(float kmh) {
    body->setVelocity({0, 0, kmh / 3.6f});
    runFrames(2);
  }

  SceneObject* canvas = nullptr;
  SceneObject* audio = nullptr;
  SceneObject* inCar = nullptr;
  SceneObject* sun = nullptr;
  GameEngine* ge = nullptr;
  Rigidbody* body = nullptr;
  VehicleController* car = nullptr;
  HumanCarryLicence* hcl = nullptr;
};

}  // namespace snow::test
