#pragma once
// A scene's render world: what its components show, held as entries they create when they start
// showing, update when they change and free when they stop. The window takes a snapshot of it (a
// RenderList) and knows no component class.
//
// Mesh instances (mesh + material + placement) are the many: a component hands its values over
// when it asks (`refresh`), and an instance follows a transform, whose moves are noted as they
// happen, so a snapshot re-places only what moved. Lights, particle batches, user-interface
// batches and the camera and environment are the few whose values code sets freely each frame:
// the snapshot reads them from their sources, and only a drawn frame pays for that.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/physics/drawn_poses.h"
#include "platform/render/mesh.h"
#include "platform/render/render_list.h"

namespace snow {

class Material;
class Mesh;
class Transform;

/// What a mesh instance draws.
struct MeshInstanceDesc {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  bool castShadows = true;
  bool receiveShadows = true;
  /// Drawn only when the window shows its debugging aids (colliders).
  bool debug = false;
  /// Placement inside the followed transform (a collider's centre and size).
  Mat4 offset;
  bool hasOffset = false;
};

/// Fills a mesh instance when it asked to be refreshed.
class MeshInstanceSource {
 public:
  virtual void describeInstance(MeshInstanceDesc& desc) = 0;

 protected:
  ~MeshInstanceSource() = default;
};

/// Entries read at every snapshot, in scene order.
class LightSource {
 public:
  /// `poses`: where things are drawn this frame (between physics steps).
  virtual void fillLight(LightItem& light, const DrawnPoses& poses) const = 0;

 protected:
  ~LightSource() = default;
};

class ParticleSource {
 public:
  /// Appends its particles; an empty batch draws nothing.
  virtual void fillParticles(ParticleBatch& batch) const = 0;

 protected:
  ~ParticleSource() = default;
};

class UiSource {
 public:
  /// Canvases draw in this order (lower first), then in scene order.
  virtual int uiOrder() const = 0;
  /// Appends its items in drawing order.
  virtual void fillUi(std::vector<UiItem>& items) const = 0;

 protected:
  ~UiSource() = default;
};

/// A user interface placed in the world: its items in its own units, and where those go.
class WorldUiSource {
 public:
  virtual void fillWorldUi(RenderList::WorldUi& batch) const = 0;

 protected:
  ~WorldUiSource() = default;
};

class CameraSource {
 public:
  /// Tagged as the main camera: preferred over the others.
  virtual bool isMainCamera() const = 0;
  /// Its object is being destroyed (it goes at the end of the frame): passed over.
  virtual bool isLeaving() const = 0;
  virtual void fillCamera(CameraItem& camera, const DrawnPoses& poses) const = 0;

 protected:
  ~CameraSource() = default;
};

/// The sky, fog, ambient light and post-processing: the first source in scene order of each
/// part that fills it wins (returns true).
class EnvironmentSource {
 public:
  enum class Part { SkyAndFog, HeightFog, Probe, Post };
  virtual Part environmentPart() const = 0;
  virtual bool fillEnvironment(RenderList& list) const = 0;

 protected:
  ~EnvironmentSource() = default;
};

/// Where an entry sits in the world's lists; 0 is no entry.
using RenderHandle = std::uint64_t;

class RenderWorld {
 public:
  RenderWorld();
  ~RenderWorld();
  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;

  /// A new instance placed at `follows` (world placement, then the desc's offset); `source` fills
  /// it before the next snapshot and whenever it asks again, and so do the sources of the other
  /// instances following that transform whenever one comes or goes.
  RenderHandle addMeshInstance(MeshInstanceSource& source, const Transform& follows);
  /// Asks the source for the instance's values again before the next snapshot.
  void refresh(RenderHandle instance);
  void removeMeshInstance(RenderHandle instance);
  std::size_t meshInstanceCount() const { return liveInstances_; }

  // The few read at every snapshot.
  /// `order` is the component's place in scene order, which decides among several.
  RenderHandle addLight(const LightSource& source, std::uint64_t order);
  RenderHandle addParticles(const ParticleSource& source, std::uint64_t order);
  RenderHandle addUi(const UiSource& source, std::uint64_t order);
  RenderHandle addWorldUi(const WorldUiSource& source, std::uint64_t order);
  RenderHandle addCamera(const CameraSource& source, std::uint64_t order);
  RenderHandle addEnvironment(const EnvironmentSource& source, std::uint64_t order);
  /// The camera that shows the world: the first in scene order tagged as the main camera, else
  /// the first; nullptr without one. Asks the few cameras their tags, so a retag counts at once.
  const CameraSource* mainCamera() const;
  /// Frees an entry of any of those kinds.
  void remove(RenderHandle entry);

  /// A transform moved (it and everything below it); Transform calls it on the first move since
  /// the last snapshot. Returns its place in the list of moved transforms.
  std::size_t noteMoved(Transform& t);
  /// A moved transform goes away before the snapshot looked at it.
  void forgetMoved(std::size_t slot);
  /// The placement a followed transform has.
  static Mat4 placementOf(const Transform& t);

  /// Brings the instances up to date: what asked to be refreshed, what moved, and what is drawn
  /// away from where it is (`poses`: bodies between their last two physics steps).
  void sync(const DrawnPoses& poses = {});
  /// The camera's view of the world, built fresh into `out` for a `screen`-sized picture, with
  /// things where `poses` draws them and each mesh at the detail level its size on screen and
  /// the level-of-detail `lodBias` choose.
  void snapshot(Vec2 screen, RenderList& out, bool debug = false, const DrawnPoses& poses = {}, float lodBias = 1);

  /// A generated solid of that size, moved by `offset`, and a plain material of that colour,
  /// shared by every component of the scene that asks for the same (so copies draw together).
  /// They last as long as the world.
  const Mesh& sharedSolid(SolidShape shape, Vec3 size, Vec3 offset);
  Material& sharedPlain(const std::string& name, Color color);

  /// A unit box and a plain grey material, for debugging aids.
  const Mesh& unitBox() const { return *unitBox_; }
  const Material& debugMaterial() const { return *debugMaterial_; }

 private:
  struct Instance {
    std::uint32_t generation = 0;
    bool live = false;
    bool placed = false;
    MeshInstanceSource* source = nullptr;
    const Transform* follows = nullptr;
    MeshInstanceDesc desc;
    // What the desc names, read as gone once freed.
    Ref<const Mesh> mesh;
    Ref<const Material> material;
    Mat4 model;
  };
  template <class Source>
  struct Entry {
    RenderHandle handle;
    std::uint64_t order;
    const Source* source;
  };
  template <class Source>
  static RenderHandle insert(std::vector<Entry<Source>>& list, const Source& source, std::uint64_t order,
                             RenderHandle handle);
  Instance* instance(RenderHandle h);
  void unfollow(const Transform* t, std::uint32_t slot);
  void place(Instance& in);
  void placeDrawn(const Transform& t, const DrawnPoses& poses);
  void compactMoved();

  std::vector<Instance> instances_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t liveInstances_ = 0;
  std::vector<RenderHandle> refreshQueue_;
  std::unordered_map<const Transform*, std::vector<std::uint32_t>> followers_;
  std::vector<Transform*> moved_;
  /// Instances drawn away from their placement at the last snapshot.
  std::vector<std::uint32_t> displaced_;
  std::size_t movedHoles_ = 0;
  std::vector<Entry<LightSource>> lights_;
  std::vector<Entry<ParticleSource>> particles_;
  std::vector<Entry<UiSource>> ui_;
  std::vector<Entry<WorldUiSource>> worldUi_;
  std::vector<Entry<CameraSource>> cameras_;
  std::vector<Entry<EnvironmentSource>> environment_;
  RenderHandle nextEntry_ = 1;
  std::map<std::array<float, 7>, std::unique_ptr<Mesh>> solids_;
  std::map<std::pair<std::string, std::array<float, 4>>, std::unique_ptr<Material>> plains_;
  std::unique_ptr<Mesh> unitBox_;
  std::unique_ptr<Material> debugMaterial_;
};

}  // namespace snow
