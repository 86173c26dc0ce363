#pragma once
// What a frame shows, as plain data: the camera, sky, fog, lights, draw items (mesh, material,
// placement), particles and the user interface's triangles and labels, in drawing order. It is a
// snapshot of a scene's render world, which the components fill; the window front end draws it
// and knows no component class.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"
#include "platform/ui/rich_text.h"

namespace snow {

class Material;
class Mesh;
class Scene;
class Texture;

/// A column-major 4x4 matrix (as GL takes it).
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  /// Translation, then rotation, then scale, as a transform places its object.
  static Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
  Vec3 transformPoint(Vec3 p) const;
  Mat4 operator*(const Mat4& o) const;
  Vec3 translation() const { return {m[12], m[13], m[14]}; }
};

/// One mesh drawn with one material.
struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model;
  bool castShadows = true;
  bool receiveShadows = true;
  /// m from the camera to the item's centre along the view; with `radius`, for front-to-back order.
  float viewDepth = 0;
  /// A sphere around it in the world (m): what the views test it against.
  Vec3 centre;
  float radius = 0;
  /// Inside the camera's view; an item outside it is listed only to cast its shadow.
  bool visible = true;
  /// The level of detail `mesh` is drawn at (0 the full mesh; see mesh_detail.h).
  int detailLevel = 0;
};

struct LightItem {
  bool directional = true;
  /// Directional: the way the light travels (unit).
  Vec3 direction{0, -1, 0};
  Vec3 position;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  /// m, point lights.
  float range = 10;
  bool shadows = false;
  /// 0..1.
  float shadowStrength = 1;
};

struct ParticleBatch {
  std::vector<Vec3> positions;
  std::vector<float> sizes;  ///< m across
  Color color{1, 1, 1, 1};
};

struct CameraItem {
  Vec3 position{0, 8, -16};
  Quat rotation = Quat::lookRotation(Vec3{0, -8, 16});
  /// deg, vertical.
  float fieldOfView = 60;
  float nearClip = 0.3f, farClip = 1000;
  /// Edges blend with what is behind them rather than stepping from pixel to pixel.
  bool antiAliasing = false;
};

/// The sky's gradient, already tinted.
struct SkyItem {
  Color zenith{0.56f, 0.67f, 0.81f, 1};
  Color horizon{0.82f, 0.86f, 0.91f, 1};
  Color belowHorizon{0.74f, 0.77f, 0.82f, 1};
};

struct FogItem {
  bool enabled = true;
  Color color{0.82f, 0.86f, 0.91f, 1};
  /// 1/m, exponential squared.
  float density = 0.002f;
  /// Height fog: 0..1, the height where it thins (m) and its colour.
  float heightIntensity = 0;
  float height = 20;
  Color heightColor{0.86f, 0.89f, 0.93f, 1};
};

struct AmbientItem {
  Color sky{0.50f, 0.54f, 0.61f, 1};
  Color ground{0.40f, 0.41f, 0.44f, 1};
  /// Reflection probes' intensity (1 = none).
  float probe = 1;
};

/// How far the world blurs with distance, from the profile's depth-of-field settings.
struct DepthOfFieldItem {
  /// Gaussian: sharp nearer than `start`, fully blurred beyond `end` (m).
  float start = 20, end = 60;
  /// Bokeh, as a camera lens: in focus at `focusDistance` (m), a `focalLength` (mm) lens at an
  /// `aperture` (f-number) on a 24 mm high frame.
  float focusDistance = 10, focalLength = 50, aperture = 5.6f;
  /// The widest blur, as a share of the screen's height.
  float maxRadius = 0.008f;
};

struct PostItem {
  bool colorLookup = false;
  bool depthOfField = false;
  /// "Gaussian" or "Bokeh".
  std::string depthOfFieldMode;
  DepthOfFieldItem depth;
};

/// One corner of a user-interface triangle, in screen pixels from the bottom left; `uv` is
/// where it reads its item's texture, when the item has one.
struct UiPoint {
  Vec2 position;
  Color color;
  Vec2 uv{0.5f, 0.5f};
};

/// A piece of the user interface: flat triangles, or a label the front end sets in its font.
struct UiItem {
  enum class Kind { Triangles, Text };
  Kind kind = Kind::Triangles;
  std::vector<UiPoint> triangles;
  /// Triangles drawn with this texture's colours times theirs (a raw image); none: flat.
  const Texture* texture = nullptr;
  /// Every pixel it covers is fully opaque (no blending needed).
  bool opaque = false;
  /// Screen-aligned rectangle it fills exactly (x0, y0, x1, y1), when it is one.
  bool isRect = false;
  float rect[4] = {0, 0, 0, 0};

  // Text: the label's left end at the middle of its rectangle, and the screen step of one local
  // unit along the rectangle's x and y. Glyphs are set at `fontSize * scale` screen pixels.
  std::string text;
  /// How stretches of `text` look (its tags already taken out); empty when all of it is plain.
  std::vector<TextSpan> spans;
  Vec2 origin, axisX{1, 0}, axisY{0, 1};
  Vec2 scale{1, 1};
  float fontSize = 24;
  /// Local units.
  float width = 100;
  /// 0 left, 1 centre, 2 right.
  int alignment = 1;
  Color color{1, 1, 1, 1};
};

/// What was drawn in the last frame, for the stats overlay.
struct RenderStats {
  int drawItems = 0;
  int drawCalls = 0;
  std::size_t triangles = 0;
  int uiItems = 0;
  int uiSkippedCovered = 0;
  int particles = 0;
  /// Items outside the camera's view, not drawn by it.
  int culled = 0;
  /// Shadow maps drawn (0 when the last one still held).
  int shadowMaps = 0;
  bool sceneSkipped = false;
  /// Share of the screen's width and height the 3-D world was drawn at.
  float renderScale = 1;
  /// The world was blurred by distance on its way to the screen.
  bool depthOfField = false;
  /// Samples a pixel the world was drawn with when anti-aliased; 0 when it was not.
  int antiAliasingSamples = 0;
};

struct RenderList {
  CameraItem camera;
  SkyItem sky;
  FogItem fog;
  AmbientItem ambient;
  std::vector<LightItem> lights;
  /// Opaque items, nearest far end first: those in view, and those outside it that cast shadows.
  std::vector<DrawItem> draws;
  /// Items left out because the camera does not see them (shadow casters among them kept).
  int culled = 0;
  std::vector<ParticleBatch> particles;
  /// In drawing order, covered ones already dropped.
  std::vector<UiItem> ui;
  /// User interfaces placed in the world (a cab's gauges), drawn with the world, behind what is
  /// in front of them: each batch's items in its canvas's units, `placement` from those to the world.
  struct WorldUi {
    Mat4 placement;
    std::vector<UiItem> items;
  };
  std::vector<WorldUi> worldUi;
  PostItem post;
  /// An opaque user-interface item covers the whole screen: the 3-D part need not be drawn.
  bool sceneCovered = false;
  int uiSkippedCovered = 0;
  /// The first directional light that casts shadows, or nullptr.
  const LightItem* sun() const;
};

/// Whether a sphere (world centre, radius m) is at least partly inside what a camera sees on
/// a screen of `aspect` (width / height), between its near and far clip.
bool inView(const CameraItem& camera, float aspect, Vec3 centre, float radius);

struct RenderListOptions {
  /// Static box colliders without a renderer, drawn as grey boxes.
  bool debugColliders = false;
  /// The quality settings' level-of-detail bias: how far meshes keep their detail.
  float lodBias = 1;
};

class RenderWorld;

/// Takes snapshots of a scene's render world.
class RenderListBuilder {
 public:
  /// The scene's render world as it looks on a `screen`-sized picture, bodies drawn between
  /// their last two physics steps.
  void build(Scene& scene, Vec2 screen, RenderList& out, const RenderListOptions& options = {});
};

}  // namespace snow
