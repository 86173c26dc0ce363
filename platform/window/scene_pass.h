#pragma once
// The 3-D part of a frame, drawn from a render list: the sun's shadow map, opaque items nearest
// first (each through the program of its material's shader kind; copies of one mesh with one
// material in one instanced draw), the sky behind them, then particles.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/render/render_list.h"
#include "platform/window/gl_objects.h"

namespace snow {

class Mesh;
class PassTimer;
class ShaderRegistry;
class Texture;
struct ShaderKind;

class ScenePass {
 public:
  ScenePass() = default;
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  /// Needs a current context; false with `error` when a shader of `kinds` (every one of which
  /// it builds once) or one of its own does not build. The kinds must outlive the pass.
  [[nodiscard]] bool init(const ShaderRegistry& kinds, std::string& error);
  /// Draws into the bound buffer, which is `width` x `height` pixels and already cleared.
  /// `shadowDistance` (m) is how far from the camera the sun's shadows reach; with `instancing`
  /// copies of one mesh and material go in one draw.
  void draw(const RenderList& list, int width, int height, float shadowDistance, RenderStats& stats,
            bool instancing = true);
  /// Times its parts ("shadow", "world", "sky", "particles") with `timer` from now on; null for none.
  void timeWith(PassTimer* timer) { timer_ = timer; }
  /// Mip levels dropped from every texture it draws with (the quality settings' texture
  /// limit); a change uploads them again at their new size.
  void setTextureLimit(int limit) { textureLimit_ = limit; }
  /// World to clip space for the list's camera on a `width` x `height` picture.
  static Mat4 viewProjection(const CameraItem& camera, int width, int height);

 private:
  template <class Key, class Gl>
  struct Cached {
    std::shared_ptr<LifeToken> life;
    std::uint64_t version = 0;
    int limit = 0;
    Gl gl;
    bool seen = false;
  };
  const GlMesh& mesh(const Mesh& m);
  const GlColorTexture* texture(const Texture* t);
  /// Features the frame compiles in; a kind's own defines take the bits above.
  static constexpr unsigned kLut = 1, kShadow = 2, kPoints = 4, kHeightFog = 8, kInstanced = 16;
  static constexpr unsigned kFrameFeatures = 5;
  /// The program of that kind with those features, built on first use; nullptr (and `error`)
  /// when it does not build.
  GlProgram* variant(const ShaderKind& kind, unsigned bits, std::string& error);
  GlProgram* skyVariant(bool lut);
  GlProgram* particleVariant(bool lut);

  /// A kind's defines as bits, and the texture unit of each of its texture properties.
  struct KindLayout {
    std::vector<std::string> defines;
    std::vector<unsigned> propertyBits;
    std::vector<int> units;
  };
  const KindLayout& layout(const ShaderKind& kind);
  std::map<const ShaderKind*, KindLayout> layouts_;
  const ShaderRegistry* kinds_ = nullptr;
  PassTimer* timer_ = nullptr;
  int textureLimit_ = 0;
  const ShaderKind* lit_ = nullptr;
  GlProgram depth_, depthInstanced_;
  std::map<std::pair<const ShaderKind*, unsigned>, std::unique_ptr<GlProgram>> variants_;
  std::unique_ptr<GlProgram> sky_[2], particles_[2];
  GlInstanceBuffer instances_;
  unsigned emptyVao_ = 0, particleVao_ = 0, particleVbo_ = 0;
  GlShadowMap shadowMap_;
  // What the shadow map was last drawn from; empty when it holds nothing to reuse.
  std::vector<std::uint64_t> shadowKey_;
  std::map<const Mesh*, std::unique_ptr<Cached<Mesh, GlMesh>>> meshes_;
  std::map<const Texture*, std::unique_ptr<Cached<Texture, GlColorTexture>>> textures_;
};

}  // namespace snow
