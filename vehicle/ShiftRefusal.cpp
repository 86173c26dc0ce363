/*
 * Rewrites the label at activation and on each frame, so the speed shown keeps up with the
 * vehicle. Without a label or a vehicle the text is left alone.
 */
#include "vehicle/ShiftRefusal.h"

#include <cmath>

#include "platform/scene.h"
#include "platform/ui/text.h"
#include "vehicle/ShiftKnob.h"
#include "vehicle/VehicleController.h"

namespace snow {

void ShiftRefusal::describe(ClassBuilder<ShiftRefusal>& b) {
  b.field("reason", &ShiftRefusal::reason, rule::required()).field("vehicle", &ShiftRefusal::vehicle);
}

std::string ShiftRefusal::reasonAt(float speedKmh) {
  std::string limit = std::to_string(static_cast<int>(ShiftKnob::kGrabSpeed));
  // Uses the knob's own test, so the words agree with what a grab would do.
  if (ShiftKnob::grabAllowed(speedKmh)) return "BELOW " + limit + " KM/H NOW: SHIFT AGAIN";
  // Rounding NaN or infinity to an integer has no defined result, so 0 is shown; 12.6 shows as 13.
  int kmh = std::isfinite(speedKmh) ? static_cast<int>(std::lround(speedKmh)) : 0;
  return "ROLLING AT " + std::to_string(kmh) + " KM/H: BRAKE BELOW " + limit + " KM/H";
}

void ShiftRefusal::onFrame() {
  if (!vehicle) vehicle = scene().findFirst<VehicleController>();
  Text* t = reason.get();
  if (VehicleController* v = vehicle.get(); t && v) t->text = reasonAt(v->speed());
}

}  // namespace snow
