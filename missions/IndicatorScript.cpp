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
      .field("m_distance", &IndicatorScript::m_distance)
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
      .field("Objective", &IndicatorScript::Objective)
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

void IndicatorScript::InstainateTargetIcon() {
  Canvas* canvas = mainCanvas.get();
  SceneObject& icon = scene().createObject(sceneObject().name + ": OTI icon", nullptr, true);
  if (canvas) icon.transform().setParent(&canvas->transform(), true);
  icon.transform().setLocalScale(m_targetIconScale);
  m_icon = icon.rectTransform();
  Image& image = icon.addComponent<Image>();
  image.sprite = m_targetIconOnScreen;
  image.raycastTarget = false;
  m_iconImage = &image;
  // A sibling, not a child: the label stays upright while the icon turns into an arrow.
  // On a dark plate: light figures over snow would not read.
  SceneObject& plate = scene().createObject(sceneObject().name + ": OTI distance", nullptr, true);
  if (canvas) plate.transform().setParent(&canvas->transform(), true);
  plate.transform().setLocalScale(m_targetIconScale);
  constexpr Vec2 kPlate{150, 44};
  if (RectTransform* r = plate.rectTransform()) r->setSize(kPlate);
  Image& back = plate.addComponent<Image>();
  back.color = {0.118f, 0.165f, 0.227f, 0.9f};
  back.cornerRadius = 12;
  back.raycastTarget = false;
  SceneObject& label = scene().createObject("Text", &plate, true);
  if (RectTransform* r = label.rectTransform()) r->setSize(kPlate);
  Text& text = label.addComponent<Text>();
  text.fontSize = 30;
  text.color = {0.95f, 0.96f, 0.97f, 1};
  text.raycastTarget = false;
  m_distance = &text;
  // Out of sight until there is a target: a map with no mission left shows no marker.
  icon.transform().setLocalPosition({0, 5000, 0});
  plate.transform().setLocalPosition({0, 5000, 0});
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
  showObjective(text);
  if (Text* t = QuestText.get()) t->text = std::move(text);
}

void IndicatorScript::ShutDown() {
  setEnabled(false);
  if (RectTransform* icon = m_icon.get()) icon->setLocalPosition({0, 5000, 0});
  if (Text* d = m_distance.get())
    if (Transform* plate = d->sceneObject().transform().parent()) plate->setLocalPosition({0, 5000, 0});
  showObjective("");
}

void IndicatorScript::showObjective(const std::string& text) {
  Text* o = Objective.get();
  if (!o) return;
  o->text = text;
  // Its plate (the parent) shows only with something to read on it.
  if (Transform* plate = o->sceneObject().transform().parent()) plate->sceneObject().setActive(!text.empty());
}

Vec2 IndicatorScript::arrowDirection(Vec3 local) {
  // Behind, the way to turn: down (turn round), leaning to the side the target is on.
  if (local.z < 0) return {local.x, local.y - std::fabs(local.z)};
  return {local.x, local.y};
}

bool IndicatorScript::offScreen(Vec3 v) { return !(v.z > 0) || !(v.x >= 0 && v.x <= 1) || !(v.y >= 0 && v.y <= 1); }

std::string IndicatorScript::distanceText(float metres) {
  if (!std::isfinite(metres) || metres < 0) return "";
  // Tens of metres near, tenths of a kilometre far: the figure settles instead of flickering.
  if (metres < 995) return std::to_string(static_cast<int>(std::lround(metres / 10)) * 10) + " m";
  const long tenths = std::lround(metres / 100);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " km";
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
  const Vec2 screen{static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
  const Vec3 target = ObjectPosition->position();
  const Vec3 viewport = cam->worldToViewport(target);
  Vec2 c = clampedScreenPoint(viewport, screen, m_edgeBuffer);
  Vec3 start = _startPos ? _startPos->position() : Vec3{};
  float f = std::clamp(Lerper, 0.0f, 1.0f);
  // Off the picture the icon becomes an arrow turned toward the target, near the edge on a ring
  // inside the corners' controls, so it never hides under them; it flies there as to a marker.
  const bool arrow = offScreen(viewport) && m_targetIconOffScreen;
  const Vec2 out = arrowDirection(cam->sceneObject().transform().inverseTransformPoint(target));
  const float len = out.length();
  Vec3 end{c.x, c.y, 0};
  if (arrow && len > 0) {
    const Vec2 u{out.x / len, out.y / len};
    const float rx = kArrowRing.x * screen.x, ry = kArrowRing.y * screen.y;
    const float t = 1 / std::sqrt((u.x * u.x) / (rx * rx) + (u.y * u.y) / (ry * ry));
    end = {screen.x / 2 + u.x * t, screen.y / 2 + u.y * t, 0};
  }
  const Vec3 at = start + (end - start) * f;
  icon->setPosition(at);
  if (Image* image = m_iconImage.get()) image->sprite = arrow ? m_targetIconOffScreen : m_targetIconOnScreen;
  icon->setRotation(arrow && len > 0 ? Quat::angleAxis(std::atan2(out.y, out.x) * kRad2Deg - 90, {0, 0, 1})
                                     : Quat::identity());
  Text* label = m_distance.get();
  if (!label) return;
  label->text = distanceText((target - cam->sceneObject().transform().position()).length());
  // Beside the icon on the side of the screen's middle, so the edge never cuts it.
  Vec3 beside = at + Vec3{0, -58, 0};
  if (arrow && len > 0) beside = at - Vec3{out.x / len, out.y / len, 0} * 78;
  if (Transform* plate = label->sceneObject().transform().parent()) plate->setPosition(beside);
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
