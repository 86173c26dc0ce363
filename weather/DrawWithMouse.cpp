/*
 * Presses tracks into snow by casting a ray down from wheels, a person or a hook and stamping a
 * brush where it meets a snow surface. Both painters start a routine from their frame callback
 * when `work` is clear; the routine clears it at its end, so passes don't overlap. sample finds
 * the texture coordinate and, on meeting a new surface, lets Init swap the height map; press then
 * stamps into that map. DrawWithMouse spreads its wheels over successive frames, while
 * DrawWithMousePattern gathers them into one stamp call.
 */
#include "weather/DrawWithMouse.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/transform.h"
#include "vehicle/VehicleController.h"

namespace snow {

void TrackHit::describe(ClassBuilder<TrackHit>& b) {
  b.field("point", &TrackHit::point).field("textureCoord", &TrackHit::textureCoord).field("object", &TrackHit::object);
}

// Being a template, it lets each painter's builder take the shared base fields; both uses are in
// this file.
template <class C>
void TrackPainter::describeShared(ClassBuilder<C>& b) {
  b.field("Wheels", &TrackPainter::Wheels, rule::required())
      .field("Person", &TrackPainter::Person)
      .field("hook", &TrackPainter::hook)
      .field("_drawShader", &TrackPainter::_drawShader, rule::nonEmpty())
      .field("_splatmap", &TrackPainter::_splatmap)
      .field("_snowMaterial", &TrackPainter::_snowMaterial)
      .field("_drawMaterial", &TrackPainter::_drawMaterial)
      .field("_hit", &TrackPainter::_hit)
      .field("_brushSize", &TrackPainter::_brushSize, rule::minimum(0))
      .field("_brushStrength", &TrackPainter::_brushStrength, rule::range(0, 1))
      .field("target", &TrackPainter::target)
      .field("work", &TrackPainter::work)
      .value("pressedAtHit", [](const C& p) { return p.pressedAtHit(); })
      .operation("Init", &TrackPainter::Init)
      .operation("startPaint", &TrackPainter::startPaint)
      .check([](const TrackPainter& p, std::vector<FieldProblem>& problems) { p.checkSurfaces(problems); });
}

void TrackPainter::checkSurfaces(std::vector<FieldProblem>& problems) const {
  // The scene's snow surfaces are told about once, by its first painter.
  const TrackPainter* first = nullptr;
  for (const auto& o : scene().objects()) {
    for (const auto& c : o->components())
      if ((first = dynamic_cast<const TrackPainter*>(c.get()))) break;
    // The inner break leaves only the component loop; this one ends the search over objects.
    if (first) break;
  }
  if (first != this) return;
  for (const auto& o : scene().objects()) {
    if (o->tag != kDisplacerTag) continue;
    const std::string surface = "snow surface \"" + o->path() + "\" ";
    if (!o->getComponent<MeshCollider>()) problems.push_back({"target", surface + "has no MeshCollider"});
    const auto* r = o->getComponent<MeshRenderer>();
    if (!r || !r->sharedMaterial || !r->sharedMaterial->getTexture(material_property::kHeightMap))
      problems.push_back({"target", surface + "has no material with a \"_HeightMap\" texture"});
  }
}

// Reads the map at the last recorded hit, without casting a new ray.
float TrackPainter::pressedAtHit() const {
  const auto* map = _hit.object ? _hit.object->getComponent<SnowHeightMap>() : nullptr;
  return map ? map->depthAt(_hit.textureCoord) : 0;
}

bool TrackPainter::referencesSet() {
  const char* missing = nullptr;
  for (const auto& w : Wheels)
    if (!w) missing = "Wheels";
  // A painter with wheels needs neither person nor hook; one without wheels needs either of them.
  if (!missing && Wheels.empty() && !Person && !hook) missing = "hook";
  if (!missing) return true;
  const std::string where = sceneObject().path() + " (" + type().name + "." + missing + ")";
  log().errorOnce(where, "NullReferenceException in " + where + ": not set; no tracks are painted");
  return false;
}

void TrackPainter::Init() {
  auto* surface = target ? target->getComponent<MeshRenderer>() : nullptr;
  RenderTexture* map = surface ? SnowHeightMap::convert(*surface) : nullptr;
  // Clearing both references stops stamping: sample returns nothing and press does nothing without
  // a map.
  if (!map) {
    _splatmap = nullptr;
    _snowMaterial = nullptr;
    return;
  }
  // Made once and kept across surfaces. ownMaterial_ owns it, _drawMaterial only refers to it, and
  // a material set beforehand is used as it is.
  if (!_drawMaterial) {
    ownMaterial_ = std::make_unique<Material>(sceneObject().name + "Brush", _drawShader);
    ownMaterial_->setColor(Color{1, 1, 1, 1});
    _drawMaterial = ownMaterial_.get();
  }
  _snowMaterial = &surface->material();
  _splatmap = map;
}

void TrackPainter::startPaint() {
  // Set before the routine starts, because a routine with nothing to paint runs straight through
  // to clearing it.
  work = true;
  startRoutine(drawRutin());
}

std::optional<Vec2> TrackPainter::sample(Vec3 from, bool grounded) {
  // The painter's own layer is not snow: a wheel's ray would find its vehicle first, a person's
  // its own capsule.
  const std::uint32_t mask = ~(1u << static_cast<unsigned>(sceneObject().layer));
  auto hit = scene().physics().raycast(from, Vec3{0, -1, 0}, kRayLength, mask);
  if (!hit || !hit->object || hit->object->tag != kDisplacerTag || !grounded) return std::nullopt;
  // Recorded only for a grounded hit on snow, so a miss leaves the previous hit in place for
  // pressedAtHit.
  _hit = {hit->point, hit->textureCoord, hit->object};
  if (target.get() != hit->object) {
    target = hit->object;
    Init();
    return std::nullopt;
  }
  // Reached from the second hit in a row on the same surface. Only a mesh collider's hit is
  // accepted for its texture coordinate.
  if (!_splatmap || !dynamic_cast<MeshCollider*>(hit->collider)) return std::nullopt;
  return hit->textureCoord;
}

// Without a Person the hook must be set; referencesSet checks this before the painters start a
// pass.
Vec3 TrackPainter::bodyPoint() {
  if (Person) {
    Vec3 off;
    // Draws from a cube and retries outside the unit ball, which spreads points evenly within the
    // ball: (0.9, 0.9, 0) gives 1.62 and is drawn again.
    do {
      off = {engine().randomRange(-1.0f, 1.0f), engine().randomRange(-1.0f, 1.0f), engine().randomRange(-1.0f, 1.0f)};
    } while (off.x * off.x + off.y * off.y + off.z * off.z > 1);
    return Person->transform().position() + off * kPersonScatter;
  }
  return hook->position();
}

// A hook has no ground state and counts as grounded.
bool TrackPainter::bodyGrounded() const { return !Person || Person->isGrounded(); }

void TrackPainter::press(std::span<const TrackBrush> brushes) {
  if (_splatmap) track::stamp(*_splatmap, brushes);
}

// At 60 fps k is 0.5 and the cap 1.625: 0 km/h gives 0, 0.5 gives 0.5 * 1.1 = 0.55, 2 gives 1.4,
// and from 3.125 the cap holds. At 30 fps the cap is 3.25. A rate of 0 or less counts as 60.
float DrawWithMouse::brushSizeAt(float kmh, int fps) {
  const float k = 30.0f / static_cast<float>(fps > 0 ? fps : 60);
  const float v = std::max(0.0f, kmh);
  return std::clamp(std::clamp(v, 0.0f, 1.0f) * (1 + v / (10 * k)), 0.0f, 3.25f * k);
}

void DrawWithMouse::describe(ClassBuilder<DrawWithMouse>& b) {
  b.field("_car", &DrawWithMouse::_car);
  describeShared(b);
}

void DrawWithMouse::onAfterFrame() {
  if (!referencesSet()) return;
  if (!work) startPaint();
  if (!Wheels.empty()) {
    if (!_car) {
      const std::string where = sceneObject().path() + " (DrawWithMouse._car)";
      log().errorOnce(where, "NullReferenceException in " + where + ": not set; the brush keeps its size");
      return;
    }
    // The routine reads the size at each stamp, so a new speed reaches the wheels still to come in
    // a pass.
    _brushSize = brushSizeAt(_car->speed(), time().targetFrameRate());
  }
}

Routine DrawWithMouse::drawRutin() {
  auto one = [this](Vec3 from, bool grounded) {
    if (auto uv = sample(from, grounded)) {
      TrackBrush b{*uv, _brushSize, _brushStrength, _drawMaterial ? _drawMaterial->color() : Color{}};
      press({&b, 1});
    }
  };
  if (!Wheels.empty()) {
    for (std::size_t i = 0; i < Wheels.size(); ++i) {
      if (Wheels[i]) one(Wheels[i]->transform().position(), Wheels[i]->isGrounded());
      // One wheel a frame: with four wheels, each is sampled every fourth frame.
      co_await endOfFrame();
    }
  } else if (Person || hook) {
    one(bodyPoint(), bodyGrounded());
    co_await endOfFrame();
  }
  work = false;
}

void DrawWithMousePattern::describe(ClassBuilder<DrawWithMousePattern>& b) { describeShared(b); }

void DrawWithMousePattern::onFrame() {
  if (!referencesSet()) return;
  if (!work) startPaint();
}

Routine DrawWithMousePattern::drawRutin() {
  const Color white = _drawMaterial ? _drawMaterial->color() : Color{};
  if (!Wheels.empty()) {
    // Resizing keeps the coordinates already stored, so a wheel that misses this time is stamped
    // again at its last contact.
    slots_.resize(Wheels.size());
    for (std::size_t i = 0; i < Wheels.size(); ++i) {
      WheelCollider* w = Wheels[i].get();
      if (!w) continue;
      log().info(w->sceneObject().name + " " + std::to_string(w->rpm()));
      if (auto uv = sample(w->transform().position(), w->isGrounded())) {
        slots_[i] = *uv;
        // The texture coordinate travels in the colour's first two channels, under a name numbered
        // by wheel.
        if (_drawMaterial) _drawMaterial->setColor("_Coordinate" + std::to_string(i), Color{uv->x, uv->y, 0, 0});
      }
    }
    if (_splatmap) {
      std::vector<TrackBrush> brushes;
      for (const auto& s : slots_)
        if (s) brushes.push_back({*s, _brushSize, _brushStrength, white});
      press(brushes);
    }
  } else if (Person || hook) {
    if (auto uv = sample(bodyPoint(), bodyGrounded())) {
      TrackBrush b{*uv, _brushSize, _brushStrength, white};
      press({&b, 1});
    }
  }
  // Holding `work` until the end of the frame keeps this to one pass a frame.
  co_await endOfFrame();
  work = false;
}

}  // namespace snow
