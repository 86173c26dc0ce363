#pragma once
// The 3-D part of a frame: sky, terrain, shapes, and (for debugging) bare box colliders.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/window/gl_objects.h"

namespace snow {

class Scene;
class TerrainCollider;

/// Colours and light of the snowy world.
struct SceneLook {
  Color horizon{0.82f, 0.86f, 0.91f, 1};  ///< also the fog's colour
  Color zenith{0.56f, 0.67f, 0.81f, 1};
  Color belowHorizon{0.74f, 0.77f, 0.82f, 1};
  Vec3 sunDirection{0.35f, -0.80f, 0.45f};  ///< the way the light travels
  Color sun{0.52f, 0.50f, 0.47f, 1};
  Color skyAmbient{0.50f, 0.54f, 0.61f, 1};
  Color groundAmbient{0.40f, 0.41f, 0.44f, 1};  ///< snow throws light back up
  Color debugBox{0.55f, 0.57f, 0.60f, 1};
};

class ScenePass {
 public:
  ScenePass() = default;
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  /// Needs a current context; false with `error` when a shader does not build.
  [[nodiscard]] bool init(std::string& error);
  /// Draws into the bound buffer, which is `width` x `height` pixels and already cleared.
  void draw(const Scene& scene, int width, int height, bool debugColliders);

  const SceneLook& look() const { return look_; }

 private:
  struct TerrainCache {
    std::vector<float> grid;
    Vec3 size;
    std::unique_ptr<GlMesh> mesh;
    bool seen = false;
  };
  const GlMesh& terrainMesh(const TerrainCollider& terrain);

  SceneLook look_;
  GlProgram sky_, lit_;
  GlMesh box_, cylinder_, sphere_;
  unsigned emptyVao_ = 0;
  std::map<const TerrainCollider*, TerrainCache> terrains_;
};

}  // namespace snow
