/*
 * Moves one camera object between two owners. While the follow component is enabled it drives the
 * view from outside; the toggle disables it, hangs the camera on the eye point and swaps the
 * simple interior for the detailed one, and the next toggle undoes this. No separate flag is kept:
 * the follow component's enabled state is the mode.
 */
#include "missions/CameraToggle.h"

#include "missions/missions_util.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "settings/Settings.h"

namespace snow {

void CameraToggle::describe(ClassBuilder<CameraToggle>& b) {
  b.field("LowpolyInterrior", &CameraToggle::LowpolyInterrior, rule::required())
      .field("justSteer", &CameraToggle::justSteer)
      .field("HighpolyInterrior", &CameraToggle::HighpolyInterrior, rule::required())
      .field("_cam", &CameraToggle::_cam)
      .field("InCamPos", &CameraToggle::InCamPos, rule::required())
      .field("_set", &CameraToggle::_set)
      .operation("ToggleCamera", &CameraToggle::ToggleCamera)
      .value("inside", [](const CameraToggle& c) { return c.inside(); });
}

void CameraToggle::onFirstFrame() {
  if (!_cam) _cam = scene().findFirst<FollowCamera>();
}

bool CameraToggle::inside() const { return _cam && !_cam->enabled(); }

void CameraToggle::ToggleCamera() {
  // Everything looked up first: a missing piece fails the toggle before anything moved.
  FollowCamera& cam = need(_cam, "_cam");
  SceneObject& low = need(LowpolyInterrior, "LowpolyInterrior");
  SceneObject& high = need(HighpolyInterrior, "HighpolyInterrior");
  Transform& eye = need(InCamPos, "InCamPos");
  Settings& set = need(_set, "_set");
  Transform& t = cam.transform();
  if (cam.enabled()) {
    cam.setEnabled(false);
    // Parent first: zero local position and angles only mean the eye point once it is the parent.
    t.setParent(&eye, false);
    t.setLocalPosition({0, 0, 0});
    t.setLocalEulerAngles({0, 0, 0});
    // Scaling to zero keeps the object active, so its components go on running while it is
    // invisible.
    if (justSteer) low.transform().setLocalScale({0, 0, 0});
    else low.setActive(false);
    high.setActive(true);
    if (Camera* c = cam.getComponent<Camera>()) c->fieldOfView = kCabFieldOfView;
    set.GausianDof();
  } else {
    // Detached before following resumes, so the cab's movement no longer carries the camera.
    t.setParent(nullptr);
    cam.setEnabled(true);
    if (justSteer) low.transform().setLocalScale({1, 1, 1});
    else low.setActive(true);
    high.setActive(false);
    set.BokefDof();
  }
}

}  // namespace snow
