#include "garage/TestDriveLink.h"

#include "core/prefs_store.h"
#include "core/scene_flow.h"
#include "garage/GarageEngine.h"
#include "platform/scene_object.h"

namespace snow {

void TestDriveLink::describe(ClassBuilder<TestDriveLink>& b) {
  b.field("_ge", &TestDriveLink::_ge, rule::required())
      .field("Control", &TestDriveLink::Control, rule::required())
      .field("Target", &TestDriveLink::Target, rule::nonEmpty())
      .operation("Open", &TestDriveLink::Open);
}

void TestDriveLink::onFrame() {
  // The garage changes the selected truck from many controls: follow it rather than each of them.
  if (SceneObject* c = Control.get())
    if (const GarageEngine* ge = _ge.get()) c->setActive(ge->cango);
}

void TestDriveLink::Open() {
  const GarageEngine& ge = need(_ge, "_ge");
  if (!ge.cango) return;
  keys::CarId.set(prefs(), ge.CARID);
  openThroughLoading(engine(), Target);
}

}  // namespace snow
