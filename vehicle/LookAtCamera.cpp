/*
 * Turns its object to face a camera, either once on the first frame or in each frame update, as
 * lookOnlyOnAwake selects.
 */
#include "vehicle/LookAtCamera.h"

#include "platform/render/camera.h"
#include "platform/transform.h"

namespace snow {

void LookAtCamera::describe(ClassBuilder<LookAtCamera>& b) {
  b.field("lookAtCamera", &LookAtCamera::lookAtCamera)
      .field("lookOnlyOnAwake", &LookAtCamera::lookOnlyOnAwake)
      .operation("LookCam", &LookAtCamera::LookCam);
}

void LookAtCamera::LookCam() { transform().lookAt(need(lookAtCamera, "lookAtCamera").transform().position()); }

void LookAtCamera::onFirstFrame() {
  // The main camera is only a fallback, fetched once; a later change of main camera is not
  // followed.
  if (!lookAtCamera) lookAtCamera = Camera::main(scene());
  if (lookOnlyOnAwake) LookCam();
}

void LookAtCamera::onFrame() {
  if (!lookOnlyOnAwake) LookCam();
}

}  // namespace snow
