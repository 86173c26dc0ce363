#pragma once
// The full snow set-up's track painter: brush sprites laid on a canvas that an orthographic
// camera renders into the current surface's height map, baked now and then into a small
// static texture that becomes the canvas's new base.
#include <filesystem>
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
  /// The boarding controller, whose "Player" is the walking player.
  static constexpr std::string_view kBoardingClass = "ToggleCarPlayer";
  static constexpr int kBakeSide = 256;

  /// The export's file, in the folder `kExportFolder` under the working directory.
  static constexpr const char* kExportFile = "CanvasTexture.png";
  static constexpr const char* kExportFolder = "UserCanvas";
  /// m/s above which a vehicle stamps.
  static constexpr float kMovingSpeed = 0.2f;
  /// m above a walker's feet where its ray starts.
  static constexpr float kKneeHeight = 0.5f;
  /// m: "unlimited" for a ray straight down.
  static constexpr float kRayLength = 1e5f;

  void SetBrushMode(int newMode) { mode = newMode; }
  void SetBrushSize(float size);
  void ClearTarget() { LastTarget = nullptr; }
  void ShowCursor() { saving = false; }
  /// Writes `texture` as a PNG under the working directory (see kExportFolder); logs the outcome.
  void SaveTextureToFile(Texture& texture);
  /// Where the export goes from working directory `cwd`.
  static std::filesystem::path exportPath(const std::filesystem::path& cwd);

  /// The canvas position of wheel entry `i`'s ground contact; may change surface first.
  std::optional<Vec3> HitTestUVPosition(std::size_t i);
  /// Bakes the canvas into `_text` and makes it the canvas's base.
  void SaveTexture();
  /// Changes the current surface to `surface`.
  void Init(SceneObject& surface);

  void onFirstFrame() override;
  void onAfterFrame() override;
  static void describe(ClassBuilder<TexturePainter>& b);

 private:
  /// The boarding controller's walking player, or nullptr.
  SceneObject* boardingWalker() const;
  float speed() const;
  bool playerActive() const;
  void stamp();
  Routine stampRutin();
  Routine exportRutin(Ref<Texture> texture);
  void updateCursor(std::size_t i);
  /// A brush made for one stamp (direct mode, footprints) at canvas point `at`.
  void makeBrush(Vec3 at, Vec3 rotation);
  /// Counts one sample; bakes at `limit`.
  void count(int limit);
  void releaseUnreferenced();

  /// Baked canvases, kept while something may show them.
  std::vector<std::unique_ptr<Texture>> baked_;
  /// Surface materials that were given a baked canvas.
  std::vector<Ref<Material>> painted_;
  /// Brushes made outside the pool: gone after the bake that took them in.
  std::vector<Ref<SceneObject>> loose_;
  /// The walking player's entry in `Wheels`, once appended.
  std::optional<std::size_t> playerEntry_;
  bool poolFilled_ = false;
};

}  // namespace snow
