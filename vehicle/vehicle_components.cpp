#include "vehicle/vehicle_components.h"

#include "vehicle/AxsSync.h"
#include "vehicle/CarUIPool.h"
#include "vehicle/DistanceJoint3D.h"
#include "vehicle/DriveTestSpawner.h"
#include "vehicle/FrictionJoint3D.h"
#include "vehicle/JointFixer.h"
#include "vehicle/JoystickUI.h"
#include "vehicle/KnobVisual.h"
#include "vehicle/RopeRoot.h"
#include "vehicle/ShiftKnob.h"
#include "vehicle/ShiftRefusal.h"
#include "vehicle/ShiftSizer.h"
#include "vehicle/StableAxe.h"
#include "vehicle/TouchInputLook.h"
#include "vehicle/TrailerCOMChanger.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelAlign.h"

namespace snow {

void registerVehicleComponents(ComponentRegistry& r) {
  declareKnobInput(r.inputActions());
  r.add<VehicleController>("VehicleController");
  r.add<ShiftKnob>("ShiftKnob");
  r.add<ShiftRefusal>("ShiftRefusal");
  r.add<KnobVisual>("KnobVisual");
  r.add<ShiftSizer>("ShiftSizer");
  r.add<CarUIPool>("CarUIPool");
  r.add<CarUIElement>("CarUIElement");
  r.add<JointFixer>("JointFixer");
  r.add<FrictionJoint3D>("FrictionJoint3D");
  r.add<DistanceJoint3D>("DistanceJoint3D");
  r.add<RopeRoot>("RopeRoot");
  r.add<WheelAlign>("WheelAlign");
  r.add<TrailerCOMChanger>("TrailerCOMChanger");
  r.add<StableAxe>("StableAxe");
  r.add<AxsSync>("AxsSync");
  r.add<DriveTestSpawner>("DriveTestSpawner");
  r.add<JoystickUI>("JoystickUI");
  r.add<TouchInputLook>("TouchInputLook");
}

}  // namespace snow
