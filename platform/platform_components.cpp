/*
 * Puts the engine's component classes into a ComponentRegistry, each under a text name spelled
 * like its class, so that content can ask for a component by name. The same call also fills the
 * registry's asset kinds and its input actions, so one call on a registry sets up all three. The
 * input part is a function of its own, which the registration calls too. Nothing is kept here: all
 * results land in the object the caller passes in.
 */
#include "platform/platform_components.h"

#include "platform/asset_type.h"
#include "platform/audio/audio_source.h"
#include "platform/component_type.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/rope.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/canvas_camera.h"
#include "platform/render/follow_camera.h"
#include "platform/render/height_fog.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/reflection_probe.h"
#include "platform/render/render_environment.h"
#include "platform/render/rope_renderer.h"
#include "platform/render/shape_renderer.h"
#include "platform/ui/controls.h"
#include "platform/ui/flash.h"
#include "platform/ui/graphics.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/ui_sounds.h"
#include "platform/vehicle/steering_wheel_control.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "platform/vehicle/vehicle_simulation.h"
#include "platform/video/video_player.h"
#include "platform/walking/bird_group.h"
#include "platform/walking/first_person_walker.h"
#include "platform/walking_input.h"

namespace snow {

// Each add pairs a class with a separate string, and the compiler does not check that the two
// agree. Renaming a class therefore leaves its registered name as it was, while changing the
// string changes the name content has to use.
void registerPlatformComponents(ComponentRegistry& r) {
  registerPlatformAssetKinds(r.assets());
  // Goes through the shared function rather than declaring actions here, so a registry and a bare
  // table get the same set.
  declarePlatformInput(r.inputActions());
  r.add<Canvas>("Canvas");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<ShapeRenderer>("ShapeRenderer");
  r.add<RopeRenderer>("RopeRenderer");
  r.add<Light>("Light");
  r.add<ParticleSystem>("ParticleSystem");
  r.add<RenderEnvironment>("RenderEnvironment");
  r.add<ReflectionProbe>("ReflectionProbe");
  r.add<HeightFog>("HeightFog");
  r.add<PostProcessVolume>("PostProcessVolume");
  r.add<Graphic>("Graphic");
  r.add<Image>("Image");
  r.add<RawImage>("RawImage");
  r.add<Text>("Text");
  r.add<Button>("Button");
  r.add<Toggle>("Toggle");
  r.add<Slider>("Slider");
  r.add<Dropdown>("Dropdown");
  r.add<GridLayoutGroup>("GridLayoutGroup");
  r.add<EventTrigger>("EventTrigger");
  r.add<UiSounds>("UiSounds");
  r.add<Flash>("Flash");
  // Physics. The abstract Collider and Joint are not registered: content names the kinds.
  r.add<Rigidbody>("Rigidbody");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<MeshCollider>("MeshCollider");
  r.add<TerrainCollider>("TerrainCollider");
  r.add<WheelCollider>("WheelCollider");
  r.add<CharacterController>("CharacterController");
  // Joints, like colliders, are listed kind by kind: a new concrete class needs its own line, as
  // registering happens per class and not through the base.
  r.add<FixedJoint>("FixedJoint");
  r.add<BallJoint>("BallJoint");
  r.add<HingeJoint>("HingeJoint");
  r.add<DistanceJoint>("DistanceJoint");
  r.add<Rope>("Rope");
  r.add<AudioSource>("AudioSource");
  r.add<Camera>("Camera");
  r.add<FollowCamera>("FollowCamera");
  r.add<CanvasCamera>("CanvasCamera");
  r.add<CanvasSprite>("CanvasSprite");
  // The game registers its own vehicle class derived from this one; platform tests and plain
  // content use the base.
  r.add<VehicleSimulation>("VehicleSimulation");
  r.add<TouchDrivingControls>("TouchDrivingControls");
  r.add<SteeringWheelControl>("SteeringWheelControl");
  r.add<FirstPersonWalker>("FirstPersonWalker");
  r.add<VideoPlayer>("VideoPlayer");
  // No include above is named after this class; it arrives through another header, so check here
  // before dropping an include that looks unused.
  r.add<LookCamera>("LookCamera");
  r.add<BirdGroup>("BirdGroup");
}

// Needs only the action table, no registry. A further group of actions belongs here, where both
// kinds of caller pick it up.
void declarePlatformInput(InputActions& actions) {
  declareDrivingInput(actions);
  declareWalkingInput(actions);
}

}  // namespace snow
