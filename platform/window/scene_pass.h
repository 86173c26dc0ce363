#pragma once
// The 3-D part of a frame, drawn from a render list: the sun's shadow map, opaque items nearest
// first, the sky behind them, then particles.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/render/render_list.h"
#include "platform/window/gl_objects.h"

namespace snow {

class Mesh;
class Texture;

class ScenePass {
 public:
  ScenePass() = default;
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  /// Needs a current context; false with `error` when a shader does not build.
  [[nodiscard]] bool init(std::string& error);
  /// Draws into the bound buffer, which is `width` x `height` pixels and already cleared.
  /// `shadowDistance` (m) is how far from the camera the sun's shadows reach.
  void draw(const RenderList& list, int width, int height, float shadowDistance, RenderStats& stats);

 private:
  template <class Key, class Gl>
  struct Cached {
    std::shared_ptr<LifeToken> life;
    std::uint64_t version = 0;
    Gl gl;
    bool seen = false;
  };
  const GlMesh& mesh(const Mesh& m);
  const GlColorTexture* texture(Texture* t);
  // Shader kinds and the features compiled into a variant of one.
  static constexpr unsigned kSky = 0, kLit = 1, kParticles = 2;
  static constexpr unsigned kLut = 1, kShadow = 2, kBaseMap = 4, kSnow = 8, kUnlit = 16, kPoints = 32, kEmission = 64,
                            kEmissionMap = 128, kHeightFog = 256;
  /// The program of that kind with those features, built on first use; nullptr (and `error`)
  /// when it does not build.
  GlProgram* variant(unsigned kind, unsigned bits, std::string& error);
  GlProgram* variant(unsigned kind, unsigned bits);

  GlProgram depth_;
  std::map<unsigned, std::unique_ptr<GlProgram>> variants_;
  unsigned emptyVao_ = 0, particleVao_ = 0, particleVbo_ = 0;
  GlShadowMap shadowMap_;
  // What the shadow map was last drawn from; empty when it holds nothing to reuse.
  std::vector<std::uint64_t> shadowKey_;
  std::map<const Mesh*, std::unique_ptr<Cached<Mesh, GlMesh>>> meshes_;
  std::map<const Texture*, std::unique_ptr<Cached<Texture, GlColorTexture>>> textures_;
};

}  // namespace snow
