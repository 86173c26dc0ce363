#pragma once
// The full snow set-up's track painter: brush sprites laid on a canvas that an orthographic
// camera renders into the current surface's height map, baked now and then into a small
// static texture that becomes the canvas's new base.
#include <memory>
#include <optional>
#include <vector>

#include "platform/component_type.h"
#include "platform/render/material.h"
#include "platform/routine.h"

namespace snow {

class CanvasCamera;
class Rigidbody;
class Sprite;
class Transform;
class WheelCollider;

class TexturePainter : public Component {
 public:
  std::vector<Ref<SceneObject>> brushCursor;
  Ref<SceneObject> brushContainer;
  Ref<CanvasCamera> canvasCam;
  Ref<Sprite> cursorPaint;
  Ref<Sprite> cursorDecal;
  Ref<Texture> canvasTexture;
  Ref<Material> baseMaterial;
  /// 0: paint brushes tinted with `brushColor`; 1: decals.
  int mode = 0;
  float brushSize = 1;
  Color brushColor{1, 1, 1, 1};
  int brushCounter = 0;
  int MAX_BRUSH_COUNT = 250;
  bool saving = false;
  std::vector<Ref<SceneObject>> brushBox;
  int memoryCleaner = 0;
  std::vector<Ref<WheelCollider>> Wheels;
  Ref<Transform> Car;
  Ref<Rigidbody> car;
  Ref<Material> _snowMaterial;
  Ref<Material> _oldSnow;
  Ref<SceneObject> target;
  Ref<SceneObject> LastTarget;
  int _lm = -1;
  bool rutin = false;
  Ref<SceneObject> Player;
  bool _stopSave = false;
  Vec3 cursorRot;
  Ref<Texture> _text;

  static constexpr const char* kDecalEntity = "TexturePainter-Instances/DecalEntity";
  static constexpr const char* kBrushEntity = "TexturePainter-Instances/BrushEntity";
  static constexpr int kPoolSize = 500;
  static constexpr int kBakeSide = 256;

  void SetBrushMode(int newMode) { mode = newMode; }
  void SetBrushSize(float size);
  void ClearTarget() { LastTarget = nullptr; }
  void ShowCursor() { saving = false; }

  static void describe(ClassBuilder<TexturePainter>& b);
};

}  // namespace snow
