/*
 * Builds a simulated link for each bone below the transform, then copies the links' poses back to
 * the bones every frame. onCreate finds or makes the shared container and walks the bone tree;
 * physics moves the links through their joints; onFrame relies on the two lists staying paired by
 * index.
 */
#include "vehicle/RopeRoot.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"
#include "vehicle/DistanceJoint3D.h"

namespace snow {

void RopeRoot::describe(ClassBuilder<RopeRoot>& b) {
  b.field("LinkMass", &RopeRoot::LinkMass)
      .field("ColliderRadius", &RopeRoot::ColliderRadius)
      .field("JointSpring", &RopeRoot::JointSpring)
      .field("JointDamper", &RopeRoot::JointDamper)
      .field("RotationOffset", &RopeRoot::RotationOffset)
      .field("PositionOffset", &RopeRoot::PositionOffset)
      .field("CopySource", &RopeRoot::CopySource)
      .field("CopyDestination", &RopeRoot::CopyDestination)
      .field("LinkContainer", &RopeRoot::LinkContainer);
}

void RopeRoot::onCreate() {
  // The container lives in the scene, not in a global: a new scene starts without one.
  SceneObject* container = scene().findPath(kContainerName);
  if (!container) container = &scene().createObject(kContainerName);
  LinkContainer = container;
  // Both lists are also described fields, so entries already in them are dropped before the links
  // are paired afresh.
  CopySource.clear();
  CopyDestination.clear();
  buildLinks(transform());
}

void RopeRoot::buildLinks(Transform& bone) {
  std::vector<Transform*> kids = bone.children();
  for (Transform* child : kids) {
    SceneObject& link = scene().createObject(child->sceneObject().name, LinkContainer.get());
    link.setActive(false);  // set up completely before the body is made
    link.transform().setPosition(child->position());
    link.transform().setRotation(child->rotation());
    auto& body = link.addComponent<Rigidbody>();
    body.mass = LinkMass;
    body.useGravity = true;
    body.isKinematic = false;
    body.freezeRotation = true;
    auto& sphere = link.addComponent<SphereCollider>();
    sphere.center = {};
    sphere.radius = ColliderRadius;
    auto& joint = link.addComponent<DistanceJoint3D>();
    // The anchor is the parent bone, not the parent's link; onFrame moves that bone to its link,
    // and so a link's motion reaches the next one down.
    joint.Anchor = &bone;
    joint.DetermineDistanceOnStart = false;
    joint.Spring = JointSpring;
    joint.Damper = JointDamper;
    joint.Distance = distance(bone.position(), child->position());
    link.setActive(true);
    // The pair is stored before the recursion, so a parent comes before its children. onFrame
    // needs this order: moving a bone carries its children along, and their own poses are written
    // afterwards.
    CopySource.push_back(&link.transform());
    CopyDestination.push_back(child);
    buildLinks(*child);
  }
}

void RopeRoot::onFrame() {
  Quat offset = Quat::euler(RotationOffset);
  for (std::size_t i = 0; i < CopySource.size() && i < CopyDestination.size(); ++i) {
    Transform& link = *CopySource[i];
    Transform& bone = *CopyDestination[i];
    bone.setPosition(link.position() + PositionOffset);
    bone.setRotation(link.rotation() * offset);
  }
}

}  // namespace snow
