/*
 * Chooses the mesh and material an object is drawn with and hands them to the render world through
 * describeInstance. A private copy or owned mesh wins over the shared reference, and the fallback
 * material comes last. Changes made while registered go through markChanged, which needs the
 * handle taken in enterRenderWorld.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/scene.h"
#include "platform/scene_object.h"

namespace snow {

// The first call clones the shared or fallback material and later calls return that same copy, so
// edits stay with this renderer. Until resetMaterial, a new sharedMaterial has no effect on what
// is drawn.
Material& MeshRenderer::material() {
  if (!instance_) {
    const Material* from = sharedMaterial.get();
    if (!from) from = fallbackMaterial();
    std::string name = (from ? from->name() : std::string("Default")) + " (Instance)";
    instance_ = from ? from->clone(name) : std::make_unique<Material>(name);
    markChanged();
  }
  return *instance_;
}

void MeshRenderer::resetMaterial() {
  instance_.reset();
  markChanged();
}

void MeshRenderer::markChanged() {
  // A zero handle means not registered, so there is nothing to refresh.
  if (drawn_) scene().renderWorld().refresh(drawn_);
}

void MeshRenderer::enterRenderWorld(RenderWorld& world) { drawn_ = world.addMeshInstance(*this, transform()); }

void MeshRenderer::leaveRenderWorld(RenderWorld& world) {
  world.removeMeshInstance(drawn_);
  drawn_ = 0;
}

void MeshRenderer::describeInstance(MeshInstanceDesc& desc) {
  desc.mesh = activeMesh();
  desc.material = activeMaterial();
  desc.castShadows = castShadows;
  desc.receiveShadows = receiveShadows;
}

const Material* MeshRenderer::current() const {
  if (instance_) return instance_.get();
  if (const Material* m = sharedMaterial.get()) return m;
  return fallbackMaterial();
}

const Material* MeshRenderer::activeMaterial() { return current(); }

const Mesh* MeshRenderer::activeMesh() { return ownedMesh_ ? ownedMesh_.get() : mesh.get(); }

// Passing null goes back to the shared mesh.
void MeshRenderer::setMesh(std::unique_ptr<Mesh> owned) {
  ownedMesh_ = std::move(owned);
  markChanged();
}

float MeshRenderer::readFloat(std::string_view property) const {
  const Material* m = current();
  return m ? m->getFloat(property) : 0.0f;
}

std::string MeshRenderer::materialName() const {
  const Material* m = current();
  return m ? m->name() : "";
}

std::string MeshRenderer::shaderName() const {
  const Material* m = current();
  return m ? m->shader() : "";
}

}  // namespace snow
