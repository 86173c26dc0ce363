#pragma once
#include <vector>

#include "platform/component_type.h"

namespace snow {

class Material;
class Texture;
class VehicleController;

/// The lamps' glow: lights on and off, and the brake lights, on the exterior and interior lamp
/// materials.
class EmissiveManager : public Component {
 public:
  Ref<VehicleController> _car;
  /// The exterior lamps (tail and brake lights).
  Ref<Material> _myMay;
  /// The cab's lamps (the instrument light).
  Ref<Material> InMat;
  /// Glows with the lights only, never with the brakes (the headlamps); optional.
  Ref<Material> Additional;
  /// Emission maps, exterior and interior: 0 lights on, 1 braking with lights on, 2 braking
  /// with lights off.
  std::vector<Ref<Texture>> _textSet, _textSetin;
  bool Lights = false;
  /// The light sources, on with the lights.
  std::vector<Ref<SceneObject>> lights;

  void ToggleLights();
  void PushBrakes();
  void ReleaseBrakes();
  static void describe(ClassBuilder<EmissiveManager>& b);

  enum Slot : std::size_t { kLightsOn = 0, kBrakingLit = 1, kBrakingDark = 2 };

 private:
  /// Both lamp materials glow (white) or go dark (black).
  void glow(bool on);
  /// Both lamp materials take emission map `slot`.
  void maps(Slot slot);
};

}  // namespace snow
