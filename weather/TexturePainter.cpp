/*
 * Paints wheel tracks and footprints by placing decals on a canvas whose render texture stands in
 * as the height and occlusion map of the surface underneath. While there is movement, a downward
 * ray from a wheel or the walker gives a texture coordinate, and a decal goes there. When enough
 * samples are counted, movement stops or the surface changes, SaveTexture bakes the canvas into a
 * fixed texture, makes that the new base and clears the decals. The `saving` flag ties this
 * together: it is raised before a bake, and sampling holds off while it is set.
 */
#include "weather/TexturePainter.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>

#include "platform/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/canvas_camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture_file.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

namespace snow {

void TexturePainter::describe(ClassBuilder<TexturePainter>& b) {
  b.field("brushCursor", &TexturePainter::brushCursor)
      .field("brushContainer", &TexturePainter::brushContainer)
      .field("canvasCam", &TexturePainter::canvasCam)
      .field("cursorPaint", &TexturePainter::cursorPaint)
      .field("cursorDecal", &TexturePainter::cursorDecal)
      .field("canvasTexture", &TexturePainter::canvasTexture)
      .field("baseMaterial", &TexturePainter::baseMaterial)
      .field("mode", &TexturePainter::mode, rule::range(0, 1))
      .field("brushSize", &TexturePainter::brushSize, rule::minimum(0))
      .field("brushColor", &TexturePainter::brushColor)
      .field("brushCounter", &TexturePainter::brushCounter)
      .field("MAX_BRUSH_COUNT", &TexturePainter::MAX_BRUSH_COUNT, rule::minimum(2))
      .field("saving", &TexturePainter::saving)
      .field("brushBox", &TexturePainter::brushBox)
      .field("memoryCleaner", &TexturePainter::memoryCleaner)
      .field("Wheels", &TexturePainter::Wheels)
      .field("Car", &TexturePainter::Car)
      .field("car", &TexturePainter::car)
      .field("_snowMaterial", &TexturePainter::_snowMaterial)
      .field("_oldSnow", &TexturePainter::_oldSnow)
      .field("target", &TexturePainter::target)
      .field("LastTarget", &TexturePainter::LastTarget)
      .field("_lm", &TexturePainter::_lm)
      .field("rutin", &TexturePainter::rutin)
      .field("Player", &TexturePainter::Player)
      .field("_stopSave", &TexturePainter::_stopSave)
      .field("cursorRot", &TexturePainter::cursorRot)
      .field("_text", &TexturePainter::_text)
      .value("enabled", [](const TexturePainter& p) { return p.enabled(); })
      .operation("SetBrushMode", &TexturePainter::SetBrushMode)
      .operation("SetBrushSize", &TexturePainter::SetBrushSize)
      .operation("ClearTarget", &TexturePainter::ClearTarget)
      .operation("ShowCursor", &TexturePainter::ShowCursor)
      .operation("SaveTexture", &TexturePainter::SaveTexture);
}

void TexturePainter::SetBrushSize(float size) {
  brushSize = size;
  for (const auto& c : brushCursor)
    if (c) c->transform().setLocalScale(Vec3{size, size, size});
}

// Cursors are copied before the walker's entry is appended to Wheels, so there is one for each
// vehicle wheel at the same index and none for the walker.
void TexturePainter::onFirstFrame() {
  // The vehicle carries it everywhere; only a map's full snow set-up gives it a canvas.
  const char* missing = !canvasCam        ? "canvasCam"
                        : !canvasTexture  ? "canvasTexture"
                        : !brushContainer ? "brushContainer"
                                          : nullptr;
  if (missing) {
    const std::string where = sceneObject().path() + " (TexturePainter." + missing + ")";
    log().errorOnce(where, "NullReferenceException in " + where + ": not set; no tracks are painted");
    setEnabled(false);
    return;
  }
  mode = 1;
  // The first cursor serves as the template and then leaves the list.
  if (!brushCursor.empty() && brushCursor.front()) {
    SceneObject& tpl = *brushCursor.front();
    std::vector<Ref<SceneObject>> cursors;
    for (std::size_t i = 0; i < Wheels.size(); ++i) {
      SceneObject& c = scene().copy(tpl, &tpl, true);
      if (auto* look = c.getComponent<CanvasSprite>()) look->sprite = mode == 1 ? cursorDecal : cursorPaint;
      c.transform().setLocalScale(Vec3{brushSize, brushSize, brushSize});
      cursors.emplace_back(&c);
    }
    brushCursor = std::move(cursors);
  }
  // The walker's footprints are one more entry, after the vehicle's wheels.
  if (SceneObject* walker = boardingWalker()) {
    Player = walker;
    Transform& t = Player->transform();
    WheelCollider* feet = t.childCount() > 0 ? t.child(0)->sceneObject().getComponent<WheelCollider>() : nullptr;
    // Added even when `feet` is null, because HitTestUVPosition can start the walker's ray without
    // them and playerEntry_ must point at a real entry.
    Wheels.emplace_back(feet);
    playerEntry_ = Wheels.size() - 1;
  }
  // Replaces the configured value so that the bake limit matches the pool, which brushCounter
  // indexes.
  MAX_BRUSH_COUNT = kPoolSize;
  if (brushContainer && !poolFilled_) {
    poolFilled_ = true;
    for (int i = 0; i < kPoolSize; ++i) {
      SceneObject* d = scene().instantiate(kDecalEntity, brushContainer.get());
      // A short pool is allowed: stampRutin checks the index against its size.
      if (!d) break;
      d->transform().setLocalScale(Vec3{brushSize, brushSize, brushSize});
      // Parked until used: the canvas draws only what is in play.
      d->setActive(false);
      brushBox.emplace_back(d);
    }
  }
}

// The first live component of the class settles the answer: if its "Player" field is absent or
// unreadable the result is null, and no other component is tried.
SceneObject* TexturePainter::boardingWalker() const {
  // The boarding controller is a level's, a folder above this one: it is read through its
  // declared fields.
  for (const auto& o : scene().objects())
    for (const auto& c : o->components()) {
      if (c->isDestroyed() || c->type().name != kBoardingClass) continue;
      const FieldInfo* f = c->type().field("Player");
      if (!f || !f->readObject) return nullptr;
      return dynamic_cast<SceneObject*>(f->readObject(f->in(*c)));
    }
  return nullptr;
}

// `car` supplies the velocity, while `Car` supplies the heading in updateCursor.
float TexturePainter::speed() const { return car ? car->velocity().length() : 0; }

bool TexturePainter::playerActive() const { return Player && Player->activeInHierarchy(); }

// _stopSave is the latch that makes standing still cost one bake rather than one a frame; any
// movement releases it.
void TexturePainter::onAfterFrame() {
  if (speed() > kMovingSpeed || playerActive()) {
    stamp();
    for (std::size_t i = 0; i < brushCursor.size(); ++i) updateCursor(i);
    _stopSave = false;
  } else if (!_stopSave) {
    // Come to rest: the tracks so far become the base, once.
    _stopSave = true;
    saving = true;
    SaveTexture();
  }
}

// Returns a position local to the canvas, centred by taking off the camera's half size: with 0.5,
// texture coordinate (0.7, 0.2) becomes (0.2, -0.3). This is more than a query: hitting a new
// surface calls Init, which can bake and rebind textures.
std::optional<Vec3> TexturePainter::HitTestUVPosition(std::size_t i) {
  if (i >= Wheels.size()) return std::nullopt;
  WheelCollider* w = Wheels[i].get();
  Vec3 from;
  bool grounded = false;
  if (playerEntry_ && i == *playerEntry_) {
    // A walker has no wheel physics: its feet touch when its controller stands.
    if (!Player) return std::nullopt;
    // Without feet of its own the ray starts at its knees, above the snow it stands on.
    from = w ? w->transform().position() : Player->transform().position() + Vec3{0, kKneeHeight, 0};
    auto* cc = Player->getComponent<CharacterController>();
    grounded = cc ? cc->isGrounded() : (w && w->isGrounded());
  } else {
    if (!w) return std::nullopt;
    from = w->transform().position();
    grounded = w->isGrounded();
  }
  auto hit = scene().physics().raycast(from, Vec3{0, -1, 0}, kRayLength, static_cast<std::uint32_t>(_lm));
  if (!hit || !grounded || !hit->object) return std::nullopt;
  // The surface just left is remembered too, so wheels on either side of a border do not make the
  // painter switch back and forth.
  if (hit->object != target.get() && hit->object != LastTarget.get()) Init(*hit->object);
  // Without a mesh and its UVs there is no texture coordinate to paint at.
  auto* mesh = dynamic_cast<MeshCollider*>(hit->collider);
  if (!mesh || mesh->vertices.empty() || mesh->uv.empty()) return std::nullopt;
  const float s = canvasCam ? canvasCam->orthographicSize : 0.5f;
  return Vec3{hit->textureCoord.x - s, hit->textureCoord.y - s, 0};
}

void TexturePainter::Init(SceneObject& surface) {
  // The surface being left still shows the shared canvas. Its tracks are baked and the result
  // bound to it before the canvas moves on, or it would go on to show the next surface's tracks.
  if (_snowMaterial) {
    saving = true;
    _oldSnow = _snowMaterial;
    SaveTexture();
    if (_text) {
      _oldSnow->setTexture(material_property::kHeightMap, _text.get());
      _oldSnow->setTexture(material_property::kOcclusionMap, _text.get());
      // Remembered so that releaseUnreferenced keeps the texture this material shows.
      painted_.emplace_back(_oldSnow.get());
    }
  }
  if (target) {
    LastTarget = target;
    invoke(&TexturePainter::ClearTarget, 5);
  }
  target = &surface;
  auto* r = surface.getComponent<MeshRenderer>();
  Texture* current = r ? r->material().getTexture(material_property::kHeightMap) : nullptr;
  if (!r || !current) {
    const std::string where = surface.path() + " (TexturePainter.target)";
    log().errorOnce(where, "NullReferenceException in " + where + ": no material with a \"_HeightMap\"; not painted");
    // Null tells the next Init that there is nothing to bake or hand over for this surface.
    _snowMaterial = nullptr;
    return;
  }
  // material() is the renderer's own copy ("... (Instance)"), made now if it had none.
  _snowMaterial = &r->material();
  // The surface's own map becomes the base for new tracks. If it already shows the canvas this is
  // skipped, since the canvas must not become its own base.
  if (baseMaterial && current != canvasTexture.get()) baseMaterial->setTexture(material_property::kBaseMap, current);
  _snowMaterial->setTexture(material_property::kHeightMap, canvasTexture.get());
  _snowMaterial->setTexture(material_property::kOcclusionMap, canvasTexture.get());
}

void TexturePainter::makeBrush(Vec3 at, Vec3 rotation) {
  if (!brushContainer) return;
  SceneObject* b = scene().instantiate(mode == 1 ? kDecalEntity : kBrushEntity, brushContainer.get());
  if (!b) return;
  if (mode == 0)
    if (auto* look = b->getComponent<CanvasSprite>()) look->color = brushColor;
  // Set after the colour was applied above, so it reaches the next brush: size 0.1 gives alpha
  // 0.2.
  brushColor.a = 2 * brushSize;
  Transform& t = b->transform();
  t.setLocalPosition(at);
  t.setLocalScale(Vec3{brushSize, brushSize, brushSize});
  t.setLocalEulerAngles(rotation);
  // Listed so that SaveTexture destroys it after the bake; pool decals are only parked.
  loose_.emplace_back(b);
}

// Counts samples rather than decals, so a wheel in the air also brings the bake nearer.
// SaveTexture sets the counter back to 0.
void TexturePainter::count(int limit) {
  if (++brushCounter >= limit) {
    saving = true;
    SaveTexture();
  }
}

void TexturePainter::stamp() {
  if (rutin) {
    startRoutine(stampRutin());
    return;
  }
  // `saving` is tested on each turn because count, or Init through the hit test, can start a bake
  // halfway through the wheels.
  for (std::size_t i = 0; i < Wheels.size() && !saving; ++i) {
    if (auto at = HitTestUVPosition(i)) makeBrush(*at, cursorRot);
    count(MAX_BRUSH_COUNT);
  }
}

Routine TexturePainter::stampRutin() {
  if (saving) co_return;
  // The walker's entry was appended last, so its index equals the number of vehicle wheels: with
  // four wheels it is 4.
  const std::size_t wheels = playerEntry_ ? *playerEntry_ : Wheels.size();
  if (speed() > kMovingSpeed) {
    for (std::size_t i = 0; i < wheels; ++i) {
      // A bake that began while this routine ran holds its later samples back too.
      if (!saving) {
        // brushCounter doubles as the index of the next free pool decal. The hit test comes first
        // on purpose: it may bake through Init and reset the counter, and the index must be read
        // after that.
        if (auto at = HitTestUVPosition(i); at && brushCounter >= 0 &&
                                            static_cast<std::size_t>(brushCounter) < brushBox.size() &&
                                            brushBox[static_cast<std::size_t>(brushCounter)]) {
          SceneObject& e = *brushBox[static_cast<std::size_t>(brushCounter)];
          e.transform().setLocalPosition(*at);
          e.transform().setLocalEulerAngles(cursorRot);
          e.setActive(true);
        }
        // One below the pool size, because a footprint counted against the full limit can still
        // move the counter up by one. The index then stays within the pool.
        count(MAX_BRUSH_COUNT - 1);
      }
      // Spreads the wheels over successive waits instead of sampling them together. Speed is
      // checked only once, before the loop, so a pass that has begun runs through every wheel.
      co_await endOfFrame();
    }
  }
  if (playerEntry_ && playerActive()) {
    if (!saving) {
      if (auto at = HitTestUVPosition(*playerEntry_))
        makeBrush(*at, Vec3{0, 0, -Player->transform().localEulerAngles().y});
      count(MAX_BRUSH_COUNT);
    }
    co_await endOfFrame();
  }
}

void TexturePainter::updateCursor(std::size_t i) {
  SceneObject* cursor = brushCursor[i].get();
  if (!cursor) return;
  const auto at = HitTestUVPosition(i);
  // `saving` is read after the hit test, since that test can itself start a bake.
  if (!at || saving) {
    cursor->setActive(false);
    return;
  }
  cursor->setActive(true);
  const Vec3 origin = brushContainer ? brushContainer->transform().position() : Vec3{};
  // The hit is local to the canvas, so the container's position brings it into the world.
  cursor->transform().setPosition(*at + origin);
  // Velocity against the forward direction means reversing, and the half turn keeps the mark
  // pointing along the travel: yaw 30 becomes 210. The angle stays in cursorRot, where the next
  // wheel decals pick it up.
  const bool backwards = car && Car && dot(car->velocity(), Car->forward()) < 0;
  cursorRot.z = (Car ? Car->eulerAngles().y : 0) + (backwards ? 180.0f : 0.0f);
  cursor->transform().setRotation(Quat::euler(cursorRot));
}

// The order matters: the canvas is rendered while the decals are still on it, and only then are
// they cleared. `saving` is left as it was, so sampling stays held back after the return.
void TexturePainter::SaveTexture() {
  brushCounter = 0;
  if (canvasCam && canvasTexture) {
    RenderTexture frame("CanvasBake", kBakeSide, kBakeSide);
    canvasCam->targetTexture = &frame;
    canvasCam->Render();
    // The camera must let go of `frame` here, as it is a local that ends with this block.
    canvasCam->targetTexture = canvasTexture;
    // 8 bits a channel, no alpha: what a small static texture keeps.
    std::vector<Color> texels = frame.pixels();
    for (Color& c : texels) {
      // Rounds to the nearest of 256 steps: 0.5 becomes 128/255, about 0.502.
      auto eight = [](float v) { return std::round(clamp01(v) * 255.0f) / 255.0f; };
      c = {eight(c.r), eight(c.g), eight(c.b), 1};
    }
    auto baked = std::make_unique<Texture>(sceneObject().name + "Canvas" + std::to_string(baked_.size()), kBakeSide,
                                           kBakeSide, Color{0, 0, 0, 1});
    baked->setMipmaps(false);
    baked->setPixels(0, 0, kBakeSide, kBakeSide, texels);
    // baked_ owns the texture; _text only points at the newest one.
    _text = baked.get();
    baked_.push_back(std::move(baked));
    if (baseMaterial) baseMaterial->setTexture(material_property::kBaseMap, _text.get());
  }
  if (brushContainer) {
    std::set<const SceneObject*> pool;
    for (const auto& e : brushBox) pool.insert(e.get());
    // Every child returns to the origin, but only pool members are switched off for reuse.
    for (Transform* c : brushContainer->transform().children()) {
      c->setLocalPosition(Vec3{});
      if (pool.count(&c->sceneObject())) c->sceneObject().setActive(false);
    }
    for (const auto& b : loose_)
      if (b) scene().destroy(*b);
    loose_.clear();
  }
  // Counting from 0, a hundred calls raise the counter and the next one cleans up.
  if (memoryCleaner >= 100) {
    releaseUnreferenced();
    memoryCleaner = 0;
  } else {
    ++memoryCleaner;
  }
  invoke(&TexturePainter::ShowCursor, 0.1f);
}

// A bake survives if it is the newest, is the current base or is still shown by a live painted
// material. A new place that holds on to a baked texture must be added to `shown`, or it is left
// with a freed one.
void TexturePainter::releaseUnreferenced() {
  std::set<const Texture*> shown{_text.get()};
  if (baseMaterial) shown.insert(baseMaterial->getTexture(material_property::kBaseMap));
  for (const auto& m : painted_)
    if (m) shown.insert(m->getTexture(material_property::kHeightMap));
  std::erase_if(baked_, [&](const auto& t) { return !shown.count(t.get()); });
  std::erase_if(painted_, [](const auto& m) { return !m; });
}

std::filesystem::path TexturePainter::exportPath(const std::filesystem::path& cwd) {
  return cwd / kExportFolder / kExportFile;
}

void TexturePainter::SaveTextureToFile(Texture& texture) { startRoutine(exportRutin(&texture)); }

// Each step runs only if those before it succeeded, and an empty `error` at the end means success.
// The texture comes as a Ref so that its loss can be noticed when the routine runs.
Routine TexturePainter::exportRutin(Ref<Texture> texture) {
  brushCounter = 0;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  const std::filesystem::path file = exportPath(cwd);
  std::string error;
  if (ec) error = "no working directory: " + ec.message();
  else if (!texture) error = "the texture is gone";
  else if (std::filesystem::create_directories(file.parent_path(), ec); ec)
    error = "cannot make " + file.parent_path().string() + ": " + ec.message();
  else if (!writeTexturePng(*texture, file, error) && error.empty()) error = "cannot write " + file.string();
  if (error.empty())
    log().info("<color=orange>Saved Successfully!</color>" + file.parent_path().string() + "/" +
               file.filename().string());
  else log().error("canvas export: " + error);
  // This wait is what makes the function a coroutine; nothing is left to do after it.
  co_await nextFrame();
}

}  // namespace snow
