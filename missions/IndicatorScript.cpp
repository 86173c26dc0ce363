/*
 * Keeps an icon on screen that points at the current target, and shows the quest text when a
 * target is assigned. AssingTarget stores the target, resets the animation and schedules
 * _lerpwait. Each frame the target is projected to a screen point inside the edge margin, and the
 * icon is placed between _startPos and that point according to Lerper. While _lerping is set,
 * Lerper grows to 1 and the text fades with it. ShutDown stops the updates and parks the icon.
 */
#include "missions/IndicatorScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace snow {

void IndicatorScript::describe(ClassBuilder<IndicatorScript>& b) {
  b.field("ObjectPosition", &IndicatorScript::ObjectPosition)
      .field("mainCamera", &IndicatorScript::mainCamera)
      .field("m_icon", &IndicatorScript::m_icon)
      .field("m_iconImage", &IndicatorScript::m_iconImage)
      .field("mainCanvas", &IndicatorScript::mainCanvas)
      .field("m_cameraOffsetUp", &IndicatorScript::m_cameraOffsetUp)
      .field("m_cameraOffsetRight", &IndicatorScript::m_cameraOffsetRight)
      .field("m_cameraOffsetForward", &IndicatorScript::m_cameraOffsetForward)
      .field("m_targetIconOnScreen", &IndicatorScript::m_targetIconOnScreen)
      .field("m_targetIconOffScreen", &IndicatorScript::m_targetIconOffScreen)
      .field("m_edgeBuffer", &IndicatorScript::m_edgeBuffer, rule::minimum(0))
      .field("m_targetIconScale", &IndicatorScript::m_targetIconScale)
      .field("ShowDebugLines", &IndicatorScript::ShowDebugLines)
      .field("_startPos", &IndicatorScript::_startPos)
      .field("Lerper", &IndicatorScript::Lerper)
      .field("QuestText", &IndicatorScript::QuestText)
      .field("_slider", &IndicatorScript::_slider)
      .field("_bg", &IndicatorScript::_bg)
      .field("QuestColor", &IndicatorScript::QuestColor)
      .field("BGColor", &IndicatorScript::BGColor)
      .field("_lerping", &IndicatorScript::_lerping)
      .field("_as", &IndicatorScript::_as)
      .field("_skipWaiting", &IndicatorScript::_skipWaiting)
      .operation("ChangeText", &IndicatorScript::ChangeText)
      .operation("ShutDown", &IndicatorScript::ShutDown);
}

void IndicatorScript::onFirstFrame() { InstainateTargetIcon(); }

// Builds the icon as a new object under the canvas, or without a parent if there is none, and
// keeps references to its transform and image for the later updates.
void IndicatorScript::InstainateTargetIcon() {
  Canvas* canvas = mainCanvas.get();
  SceneObject& icon = scene().createObject(sceneObject().name + ": OTI icon", nullptr, true);
  if (canvas) icon.transform().setParent(&canvas->transform(), true);
  icon.transform().setLocalScale(m_targetIconScale);
  m_icon = icon.rectTransform();
  Image& image = icon.addComponent<Image>();
  image.sprite = m_targetIconOnScreen;
  // The icon can lie over on-screen buttons, so it must not catch their touches.
  image.raycastTarget = false;
  m_iconImage = &image;
}

// The alpha changes made elsewhere touch only the stored colours; nothing is visible until this
// copies them to the widgets.
void IndicatorScript::applyColours() {
  if (Image* bg = _bg.get()) bg->color = BGColor;
  if (RawImage* s = _slider.get()) s->color = BGColor;
  if (Text* t = QuestText.get()) t->color = QuestColor;
}

// Switches to a new target and replays the announcement. Normally the text shows at full alpha and
// the wait is 3 s; with _skipWaiting it is hidden at once and the wait is 0.5 s. An empty _obj
// clears the target, and onFrame then does nothing.
void IndicatorScript::AssingTarget(Ref<SceneObject> _obj) {
  float wait;
  if (_skipWaiting) {
    QuestColor.a = BGColor.a = 0;
    wait = 0.5f;
  } else {
    QuestColor.a = BGColor.a = 1;
    wait = 3;
  }
  applyColours();
  invoke(&IndicatorScript::_lerpwait, wait);
  SceneObject* o = _obj.get();
  ObjectPosition = o ? &o->transform() : nullptr;
  // With Lerper at 0 the icon stays at its start point until _lerping is set again.
  _lerping = false;
  Lerper = 0;
  if (AudioSource* as = _as.get()) {
    as->stop();
    as->play();
  }
  setEnabled(true);
}

void IndicatorScript::ChangeText(std::string text) {
  if (Text* t = QuestText.get()) t->text = std::move(text);
}

// Disabling comes with the move: a running onFrame would bring the icon back from its place far
// above. AssingTarget enables the component again.
void IndicatorScript::ShutDown() {
  setEnabled(false);
  if (RectTransform* icon = m_icon.get()) icon->setLocalPosition({0, 5000, 0});
}

// Turns the projection of a target behind the camera into a point at the screen's border. Both
// axes are mirrored, since such a projection comes out reversed, then divided by the larger part
// so that it becomes 1. For example (0.25, 0.5) mirrors to (0.75, 0.5) and gives (1, 0.67).
Vec3 IndicatorScript::Vector3Maxamize(Vec3 p) {
  float u = 1 - p.x, w = 1 - p.y;
  float m = std::max(u, 0.0f);
  if (w > m) m = w;
  // With m = 0 both parts are at most 0: they belong on the lower edge, never at 0 / 0.
  auto push = [m](float a) { return m > 0 ? a / m : -std::numeric_limits<float>::infinity(); };
  return {push(u), push(w), 0};
}

// Converts a viewport point to pixels and keeps it at least `edge` from each border. On a
// 1920-pixel width with an edge of 50, x = 1.2 gives 2304, clamped to 1870.
Vec2 IndicatorScript::clampedScreenPoint(Vec3 v, Vec2 screen, float edge) {
  // A target at an infinite distance projects to no number: it stays in the middle of its side.
  if (std::isnan(v.x)) v.x = 0.5f;
  if (std::isnan(v.y)) v.y = 0.5f;
  // Written as a negation so that a depth that is not a number also takes the behind-the-camera
  // path.
  if (!(v.z > 0)) v = Vector3Maxamize(v);
  float sx = v.x * screen.x, sy = v.y * screen.y;
  // On a screen narrower than two margins the upper bound would fall below the lower one, which
  // std::clamp does not allow.
  float hiX = std::max(edge, screen.x - edge), hiY = std::max(edge, screen.y - edge);
  return {std::clamp(sx, edge, hiX), std::clamp(sy, edge, hiY)};
}

void IndicatorScript::UpdateTargetIconPosition() {
  // Unset, the view is whichever camera shows the scene: a map's one indicator then serves
  // every vehicle the spawner may bring, each with its own camera.
  Camera* cam = mainCamera ? mainCamera.get() : Camera::main(scene());
  RectTransform* icon = m_icon.get();
  if (!cam || !icon) return;
  const DeviceInfo& d = engine().device();
  Vec2 c = clampedScreenPoint(cam->worldToViewport(ObjectPosition->position()),
                              {static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)}, m_edgeBuffer);
  // Without a start point the icon sets out from the origin.
  Vec3 start = _startPos ? _startPos->position() : Vec3{};
  // onFrame can leave Lerper slightly above 1 for a frame; unclamped, the icon would overshoot its
  // target point.
  float f = std::clamp(Lerper, 0.0f, 1.0f);
  icon->setPosition(start + (Vec3{c.x, c.y, 0} - start) * f);
}

// Places the icon first and advances Lerper afterwards, so a step shows on the next frame. The
// icon follows the target even when no animation runs.
void IndicatorScript::onFrame() {
  if (!ObjectPosition) return;
  UpdateTargetIconPosition();
  if (!_lerping) return;
  if (Lerper < 1) {
    // Two per second: the flight and the fade take half a second.
    Lerper += 2 * time().deltaTime();
    if (!_skipWaiting) {
      QuestColor.a = BGColor.a = 1 - Lerper;
      applyColours();
    }
  } else {
    // Settles on exact values, since the last step may have passed 1 and left the alpha below 0.
    Lerper = 1;
    _lerping = false;
    if (!_skipWaiting) {
      QuestColor.a = BGColor.a = 0;
      applyColours();
    }
  }
}

}  // namespace snow
