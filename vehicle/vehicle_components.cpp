/*
 * Enters the vehicle component classes in the component registry, each under a text name, after
 * declaring the input actions for the knob. The class is a template argument and the name a
 * separate string, so the two are tied together only by their shared line. A new component needs
 * both its header among the includes and a line in the function.
 */
#include "vehicle/vehicle_components.h"

#include "vehicle/AxsSync.h"
#include "vehicle/CarUIPool.h"
#include "vehicle/CranePhysc.h"
#include "vehicle/DirectonAnimation.h"
#include "vehicle/DistanceJoint3D.h"
#include "vehicle/DriveTestSpawner.h"
#include "vehicle/Egz.h"
#include "vehicle/EmissiveManager.h"
#include "vehicle/FillPingPong.h"
#include "vehicle/FixCraneOrigin.h"
#include "vehicle/FrictionJoint3D.h"
#include "vehicle/GasAnimatiion.h"
#include "vehicle/GlowPingPong.h"
#include "vehicle/GrapplingHook.h"
#include "vehicle/HookRay.h"
#include "vehicle/HudManager.h"
#include "vehicle/HudToggler.h"
#include "vehicle/InterriorDashboard.h"
#include "vehicle/JointFixer.h"
#include "vehicle/JoystickUI.h"
#include "vehicle/KnobVisual.h"
#include "vehicle/LookAtCamera.h"
#include "vehicle/MaxEngineRotator.h"
#include "vehicle/MazAxis.h"
#include "vehicle/Mover.h"
#include "vehicle/RawStripSlider.h"
#include "vehicle/RopeRoot.h"
#include "vehicle/RotateSeeker.h"
#include "vehicle/ScreenParaziter.h"
#include "vehicle/SelfClose.h"
#include "vehicle/ShakeOnStart.h"
#include "vehicle/ShiftKnob.h"
#include "vehicle/ShiftRefusal.h"
#include "vehicle/ShiftSizer.h"
#include "vehicle/SlowmoToggler.h"
#include "vehicle/StableAxe.h"
#include "vehicle/Targetter.h"
#include "vehicle/TextPingPong.h"
#include "vehicle/TouchInputLook.h"
#include "vehicle/TrailerCOMChanger.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelAlign.h"
#include "vehicle/WheelStyle.h"

namespace snow {

void registerVehicleComponents(ComponentRegistry& r) {
  // The actions go into the registry's own input action set, so the one call covers both classes
  // and input.
  declareKnobInput(r.inputActions());
  // Its describe adds the game's fields to the simulation's and attaches checkSetUp as the content
  // check.
  r.add<VehicleController>("VehicleController");
  r.add<ShiftKnob>("ShiftKnob");
  r.add<ShiftRefusal>("ShiftRefusal");
  r.add<KnobVisual>("KnobVisual");
  r.add<ShiftSizer>("ShiftSizer");
  r.add<CarUIPool>("CarUIPool");
  // This class has no include named after it above; its declaration comes in through another
  // header.
  r.add<CarUIElement>("CarUIElement");
  r.add<JointFixer>("JointFixer");
  r.add<FrictionJoint3D>("FrictionJoint3D");
  r.add<DistanceJoint3D>("DistanceJoint3D");
  r.add<RopeRoot>("RopeRoot");
  r.add<WheelAlign>("WheelAlign");
  // Works with WheelAlign: it treats only those children of its object that carry one as wheel
  // models, and switches the rims below them.
  r.add<WheelStyle>("WheelStyle");
  r.add<TrailerCOMChanger>("TrailerCOMChanger");
  r.add<StableAxe>("StableAxe");
  r.add<AxsSync>("AxsSync");
  r.add<DriveTestSpawner>("DriveTestSpawner");
  r.add<HookRay>("HookRay");
  r.add<CranePhysc>("CranePhysc");
  r.add<GrapplingHook>("GrapplingHook");
  r.add<FixCraneOrigin>("FixCraneOrigin");
  r.add<InterriorDashboard>("InterriorDashboard");
  r.add<HudManager>("HudManager");
  r.add<HudToggler>("HudToggler");
  r.add<ScreenParaziter>("ScreenParaziter");
  r.add<MaxEngineRotator>("MaxEngineRotator");
  r.add<MazAxis>("MazAxis");
  r.add<GasAnimatiion>("GasAnimatiion");
  r.add<DirectonAnimation>("DirectonAnimation");
  r.add<EmissiveManager>("EmissiveManager");
  r.add<Egz>("Egz");
  r.add<GlowPingPong>("GlowPingPong");
  r.add<TextPingPong>("TextPingPong");
  r.add<FillPingPong>("FillPingPong");
  r.add<ShakeOnStart>("ShakeOnStart");
  r.add<RawStripSlider>("RawStripSlider");
  r.add<Mover>("Mover");
  r.add<RotateSeeker>("RotateSeeker");
  r.add<LookAtCamera>("LookAtCamera");
  r.add<Targetter>("Targetter");
  r.add<SelfClose>("SelfClose");
  r.add<SlowmoToggler>("SlowmoToggler");
  r.add<JoystickUI>("JoystickUI");
  // Takes its walk vector from a JoystickUI through its `_joy` reference.
  r.add<TouchInputLook>("TouchInputLook");
}

}  // namespace snow
