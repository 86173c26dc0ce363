/*
 * Shows lights and brakes by changing two things on the exterior and interior lamp materials:
 * which emission map they use and whether their emission colour is white or black. Lights is the
 * shared state: ToggleLights flips it, and PushBrakes and ReleaseBrakes read it to choose the map
 * or to go dark.
 */
#include "vehicle/EmissiveManager.h"

#include "platform/render/material.h"
#include "platform/scene_object.h"
#include "vehicle/VehicleController.h"

namespace snow {
namespace {

constexpr Color kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

// A short list and an empty slot fail alike, with the field and index in the message, such as
// _textSet.2.
Texture* slotOf(const std::vector<Ref<Texture>>& set, std::size_t slot, const char* field) {
  if (slot < set.size())
    if (Texture* t = set[slot].get()) return t;
  throw NullReferenceError(std::string("field ") + field + "." + std::to_string(slot) +
                           " is not set or its object was destroyed");
}

}  // namespace

void EmissiveManager::describe(ClassBuilder<EmissiveManager>& b) {
  FieldRules three = rule::required();
  three.nonEmpty = true;
  b.field("_car", &EmissiveManager::_car)
      .field("_myMay", &EmissiveManager::_myMay, rule::required())
      .field("InMat", &EmissiveManager::InMat, rule::required())
      .field("Additional", &EmissiveManager::Additional)
      .field("_textSet", &EmissiveManager::_textSet, three)
      .field("_textSetin", &EmissiveManager::_textSetin, three)
      .field("Lights", &EmissiveManager::Lights)
      .field("lights", &EmissiveManager::lights)
      .operation("ToggleLights", &EmissiveManager::ToggleLights)
      .operation("PushBrakes", &EmissiveManager::PushBrakes)
      .operation("ReleaseBrakes", &EmissiveManager::ReleaseBrakes)
      .check([](const EmissiveManager& e, std::vector<FieldProblem>& problems) {
        for (auto [set, field] : {std::pair{&e._textSet, "_textSet"}, std::pair{&e._textSetin, "_textSetin"}})
          if (set->size() != 3)
            problems.push_back({field, "needs 3 emission maps (lights on, braking lit, braking dark), has " +
                                           std::to_string(set->size())});
      });
}

void EmissiveManager::glow(bool on) {
  Material& outside = need(_myMay, "_myMay");
  Material& inside = need(InMat, "InMat");
  outside.setColor(material_property::kEmissionColor, on ? kWhite : kBlack);
  inside.setColor(material_property::kEmissionColor, on ? kWhite : kBlack);
}

// Both textures are looked up before either material is touched, so a missing interior map does
// not leave the exterior one already changed.
void EmissiveManager::maps(Slot slot) {
  Material& outside = need(_myMay, "_myMay");
  Material& inside = need(InMat, "InMat");
  Texture* out = slotOf(_textSet, slot, "_textSet");
  Texture* in = slotOf(_textSetin, slot, "_textSetin");
  outside.setTexture(material_property::kEmissionMap, out);
  inside.setTexture(material_property::kEmissionMap, in);
}

void EmissiveManager::ToggleLights() {
  // Everything that can fail is looked at before anything changes.
  need(_myMay, "_myMay");
  need(InMat, "InMat");
  // Braking in the dark leaves map 2 on the materials, so switching on has to put map 0 back.
  // Switching off needs no map, since a black emission colour hides it.
  if (!Lights) maps(kLightsOn);
  Lights = !Lights;
  glow(Lights);
  if (Material* extra = Additional.get()) extra->setColor(material_property::kEmissionColor, Lights ? kWhite : kBlack);
  for (const Ref<SceneObject>& l : lights)
    if (SceneObject* o = l.get()) o->setActive(Lights);
}

void EmissiveManager::PushBrakes() {
  // With the lights on the colour is already white, so swapping the map is enough; in the dark the
  // glow has to be turned on too.
  if (Lights) {
    maps(kBrakingLit);
    return;
  }
  maps(kBrakingDark);
  glow(true);
}

void EmissiveManager::ReleaseBrakes() {
  if (Lights) maps(kLightsOn);
  else glow(false);
}

}  // namespace snow
