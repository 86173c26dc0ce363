/*
 * Tells the content system which fields each asset class has and what values they may take, and
 * keeps the registry of asset kinds. The describe functions bind content keys to members, with
 * rules for single values, checks that compare several values, and finish steps that do work once
 * the fields are known. The registry stores one entry per kind and finds it by name, by
 * assets-file key or by the class of a live asset. Inserting an entry also wraps its field list as
 * one record, which the field lookups and the text reader at the end depend on.
 */
#include "platform/asset_type.h"

#include <stdexcept>

#include "platform/audio/wav.h"
#include "platform/physical_limits.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/video/video_clip.h"

namespace snow {

void SpriteRect::describe(ClassBuilder<SpriteRect>& b) {
  b.field("min", &SpriteRect::min)
      .field("max", &SpriteRect::max)
      .field("color", &SpriteRect::color)
      .field("radius", &SpriteRect::radius, rule::minimum(0));
}

// The minimum of three points is enforced by the check in Sprite, which can name the polygon by
// its index.
void SpritePolygon::describe(ClassBuilder<SpritePolygon>& b) {
  b.field("points", &SpritePolygon::points).field("color", &SpritePolygon::color);
}

// The content key "color" fills the member `tint`; the other keys match their members' names.
void Sprite::describe(ClassBuilder<Sprite>& b) {
  b.field("texture", &Sprite::texture)
      .field("color", &Sprite::tint)
      .field("size", &Sprite::size)
      .field("rects", &Sprite::rects)
      .field("polygons", &Sprite::polygons)
      .check([](const Sprite& s, std::vector<FieldProblem>& problems) {
        // Equal edges pass, so a rectangle without width or height is accepted. With min.x 5 and
        // max.x 4, the first rectangle is reported as "rects[0]".
        for (std::size_t i = 0; i < s.rects.size(); ++i)
          if (s.rects[i].max.x < s.rects[i].min.x || s.rects[i].max.y < s.rects[i].min.y)
            problems.push_back({"rects[" + std::to_string(i) + "]", "max must not be below min"});
        for (std::size_t i = 0; i < s.polygons.size(); ++i)
          if (s.polygons[i].points.size() < 3)
            problems.push_back({"polygons[" + std::to_string(i) + "].points", "needs at least three points"});
      });
}

void AudioClip::describe(ClassBuilder<AudioClip>& b) {
  b.field("file", &AudioClip::file)
      .field("length", &AudioClip::length, rule::range(0, limits::kMaxClipSeconds))
      .finish([](AudioClip& c, AssetFinish& f) {
        // WAVE files are decoded here, so a missing or broken one is a content error; other
        // kinds have no decoder and stay silent.
        if (std::filesystem::path(c.file).extension() != ".wav") return;
        // Reached only when the extension is exactly ".wav"; a clip with no file has an empty
        // extension and has already returned with `pcm` null.
        auto path = f.packFile("file", c.file, "sound file");
        if (!path) return;
        std::string error;
        auto pcm = readWav(*path, error);
        if (!pcm) {
          f.fail("file", "sound file \"" + c.file + "\": " + error);
          return;
        }
        // The decoded length replaces the one content gave. It has to be read before the next line
        // moves the samples out of `pcm`.
        c.length = pcm->length();
        c.pcm = std::make_shared<const AudioPcm>(std::move(*pcm));
      });
}

void PostEffect::describe(ClassBuilder<PostEffect>& b) {
  b.field("kind", &PostEffect::kind, rule::nonEmpty())
      .field("active", &PostEffect::active)
      .field("mode", &PostEffect::mode, rule::oneOf({"Gaussian", "Bokeh"}))
      .field("settings", &PostEffect::settings);
}

void VolumeProfile::describe(ClassBuilder<VolumeProfile>& b) { b.field("effects", &VolumeProfile::effects); }

void RenderPipelineAsset::describe(ClassBuilder<RenderPipelineAsset>& b) {
  // The scale test is written as "not above 0", so NaN is refused along with 0 and negative
  // values, while a shadow distance of 0 is accepted.
  b.field("shadowDistance", &RenderPipelineAsset::shadowDistance, rule::minimum(0))
      .field("renderScale", &RenderPipelineAsset::renderScale)
      .check([](const RenderPipelineAsset& r, std::vector<FieldProblem>& problems) {
        // A scale of 0 would render nothing; a minimum cannot say "above".
        if (!(r.renderScale > 0))
          problems.push_back({"renderScale", "must be above 0, got " + formatFloat(r.renderScale)});
      });
}

AssetType::AssetType() = default;
AssetType::~AssetType() = default;

// Dereferences the record that AssetRegistry::insert stores, so a type must be inserted before its
// fields are asked for.
const std::vector<FieldInfo>& AssetType::fields() const { return asRecord.record->fields; }

const FieldInfo* AssetType::field(std::string_view n) const { return asRecord.record->field(n); }

// Replaces the check set before; two checks on one type do not add up.
void setAssetCheck(AssetType& type, std::function<void(const Asset&, std::vector<FieldProblem>&)> check) {
  type.check = std::move(check);
}

void setAssetFinish(AssetType& type, std::function<void(Asset&, AssetFinish&)> finish) {
  type.finish = std::move(finish);
}

namespace {

// Asset fields are read without a scene: nothing in them may name a scene object or call one.
void refuseSceneLinks(const std::string& owner, const FieldInfo& f) {
  // Looks inside arrays, maps and nested records, so a link cannot hide at depth. Each record adds
  // its field's name to the path: a reference `target` inside a record field `slot` of Sprite is
  // reported as "Sprite.slot.target".
  switch (f.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::TransformRef:
    case FieldKind::ComponentRef:
    case FieldKind::Calls: throw std::logic_error("asset field " + owner + "." + f.name + " names a scene object");
    case FieldKind::Array:
    case FieldKind::Map: refuseSceneLinks(owner, *f.element); break;
    case FieldKind::Record:
      for (const FieldInfo& rf : f.record->fields) refuseSceneLinks(owner + "." + f.name, rf);
      break;
    default: break;
  }
}

}  // namespace

// Name, assets-file key and class must each be unique, because the lookups return the first match.
// Every refusal comes before the type is stored, so a throw leaves the registry as it was.
AssetType& AssetRegistry::insert(std::unique_ptr<AssetType> type, std::shared_ptr<RecordInfo> record) {
  if (find(type->name)) throw std::logic_error("asset kind " + type->name + " registered twice");
  if (const AssetType* other = findGroup(type->group))
    throw std::logic_error("asset kind " + type->name + " takes the assets-file key \"" + type->group + "\" of " +
                           other->name);
  for (const auto& t : types_)
    if (t->cppType == type->cppType)
      throw std::logic_error("asset kind " + type->name + " is the class of " + t->name + " already");
  for (const FieldInfo& f : record->fields) refuseSceneLinks(type->name, f);
  // Presents the whole asset as a single record field, so code written for record fields can work
  // on it. The record is moved away here, so the scan for scene links has to come first.
  type->asRecord.name = type->name;
  type->asRecord.kind = FieldKind::Record;
  type->asRecord.record = std::move(record);
  types_.push_back(std::move(type));
  // The reference stays good when later kinds are added, since the vector holds pointers and
  // growing it does not move the types themselves.
  return *types_.back();
}

const AssetType* AssetRegistry::find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const AssetType* AssetRegistry::findGroup(std::string_view group) const {
  for (const auto& t : types_)
    if (t->group == group) return t.get();
  return nullptr;
}

// Matches the exact class: an asset whose class merely derives from a registered one yields
// nullptr.
const AssetType* AssetRegistry::typeOf(const Asset& asset) const {
  for (const auto& t : types_)
    if (t->cppType == std::type_index(typeid(asset))) return t.get();
  return nullptr;
}

void registerPlatformAssetKinds(AssetRegistry& r) {
  r.add<Sprite>("Sprite", "sprites", "sprite");
  r.add<AudioClip>("AudioClip", "audioClips", "sound");
  r.add<VolumeProfile>("VolumeProfile", "volumeProfiles", "volume profile");
  r.add<RenderPipelineAsset>("RenderPipelineAsset", "renderPipelines", "render pipeline");
  r.add<VideoClip>("VideoClip", "videoClips", "video clip");
  r.add<Texture>("Texture", "textures", "texture");
  r.add<Material>("Material", "materials", "material");
  r.add<Mesh>("Mesh", "meshes", "mesh");
}

// `type` must be the asset's own kind, as typeOf finds it, because the record's fields are applied
// to the object that `self` returns.
std::optional<std::string> readAssetText(const AssetType& type, Asset& asset, std::string_view path) {
  return readSlotText(type.asRecord, type.self(asset), path);
}

}  // namespace snow
