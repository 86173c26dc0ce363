/*
 * Pairs the garage's component classes with string names in a registry that the caller owns; it
 * keeps no state of its own.
 */
#include "garage/garage_components.h"

#include "garage/CarSpawner.h"
#include "garage/FuelListener.h"
#include "garage/FuelTimer.h"
#include "garage/GarageEngine.h"
#include "garage/MenuElementMover.h"
#include "garage/MenuPiston.h"
#include "garage/MenuStrecher.h"
#include "garage/MissionObject.h"
#include "garage/OrbitCamera.h"
#include "garage/PanelSwitch.h"
#include "garage/PriceEntry.h"
#include "garage/TestDriveLink.h"
#include "garage/WheelSelector.h"
#include "garage/WindowToggler.h"

namespace snow {

void registerGarageComponents(ComponentRegistry& r) {
  // Each string repeats its class name exactly, but is a separate literal: renaming a class does
  // not change it.
  r.add<GarageEngine>("GarageEngine");
  r.add<MissionObject>("MissionObject");
  // Its element type, priceLister, has no entry here because it is a plain struct, not a
  // Component.
  r.add<PriceEntry>("PriceEntry");
  r.add<CarSpawner>("CarSpawner");
  r.add<TestDriveLink>("TestDriveLink");
  r.add<MenuElementMover>("MenuElementMover");
  r.add<MenuStrecher>("MenuStrecher");
  r.add<WindowToggler>("WindowToggler");
  r.add<MenuPiston>("MenuPiston");
  r.add<WheelSelector>("WheelSelector");
  r.add<OrbitCamera>("OrbitCamera");
  r.add<FuelTimer>("FuelTimer");
  r.add<FuelListener>("FuelListener");
  r.add<PanelSwitch>("PanelSwitch");
}

}  // namespace snow
