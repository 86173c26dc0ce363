#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace snow {

template <class C>
class ClassBuilder;

/// Content that is not a scene object: sprites, sounds, profiles, settings objects. Assets
/// are named, owned by the engine's library and shared by every scene that names them.
class Asset : public Object {
 public:
  explicit Asset(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

/// A flat rectangle of a sprite's picture.
struct SpriteRect {
  /// Pixels of the sprite's `size`, from its centre; stretched with the image showing it.
  Vec2 min, max;
  Color color;
  /// Sprite pixels of its corners' rounding; half the shorter side makes it a disc or a pill.
  float radius = 0;
  static void describe(ClassBuilder<SpriteRect>& b);
};

/// A convex outline in the sprite's pixels from its centre (an arrow head, a flame), filled.
struct SpritePolygon {
  std::vector<Vec2> points;
  Color color;
  static void describe(ClassBuilder<SpritePolygon>& b);
};

/// A picture for user-interface images: a flat colour with rectangles drawn on it (a gear
/// gate's slots), until real textures exist.
class Sprite : public Asset {
 public:
  using Asset::Asset;
  std::string texture;
  Color tint;
  Vec2 size{64, 64};
  std::vector<SpriteRect> rects;
  /// Drawn after the rectangles, in order.
  std::vector<SpritePolygon> polygons;
  static void describe(ClassBuilder<Sprite>& b);
};

struct AudioPcm;

class AudioClip : public Asset {
 public:
  using Asset::Asset;
  std::string file;
  /// Seconds.
  float length = 0.5f;
  /// The decoded sound of a WAVE `file`; null for other files and clips without one (silent).
  std::shared_ptr<const AudioPcm> pcm;
  static void describe(ClassBuilder<AudioClip>& b);
};

/// One post-processing effect of a volume profile; only its active flag and settings matter here.
struct PostEffect {
  std::string kind;  // "ColorLookup", "DepthOfField", ...
  bool active = true;
  std::map<std::string, float, std::less<>> settings;
  /// Depth of field: "Gaussian" or "Bokeh".
  std::string mode;
  static void describe(ClassBuilder<PostEffect>& b);
};

class VolumeProfile : public Asset {
 public:
  using Asset::Asset;
  std::vector<PostEffect> effects;
  /// The effect of that kind, or nullptr when the profile lacks it.
  PostEffect* find(std::string_view kind);
  static void describe(ClassBuilder<VolumeProfile>& b);
};

/// The render pipeline's settings object.
class RenderPipelineAsset : public Asset {
 public:
  using Asset::Asset;
  /// m.
  float shadowDistance = 50;
  float renderScale = 1;
  static void describe(ClassBuilder<RenderPipelineAsset>& b);
};

class AssetLibrary {
 public:
  template <class T>
  T& add(std::string name) {
    auto a = std::make_unique<T>(name);
    T& ref = *a;
    assets_[{std::type_index(typeid(T)), std::move(name)}] = std::move(a);
    return ref;
  }
  /// Takes an asset made elsewhere (a generated mesh), under its own name.
  template <class T>
  T& adopt(std::unique_ptr<T> a) {
    T& ref = *a;
    std::string name = a->name();
    assets_[{std::type_index(typeid(T)), std::move(name)}] = std::move(a);
    return ref;
  }
  /// The same for an asset whose class is known by its type index (`kind` must be its class).
  Asset& adopt(std::type_index kind, std::unique_ptr<Asset> a);

  template <class T>
  T* find(const std::string& name) const {
    return static_cast<T*>(find(std::type_index(typeid(T)), name));
  }
  /// The asset of class `kind` (exactly) and that name, here or in a fallback; or nullptr.
  Asset* find(std::type_index kind, const std::string& name) const;
  /// Looks in `other` too when a name is not here (a loaded pack's assets, for every later pack).
  void addFallback(const AssetLibrary* other) {
    std::lock_guard lock(fallbackMutex_);
    fallbacks_.push_back(other);
  }
  /// Any asset of that name whose class passes `accepts`; for content references.
  Asset* findAny(const std::string& name, bool (*accepts)(Object*)) const;
  std::size_t size() const { return assets_.size(); }

  /// Notes an asset content defines but that its errors kept out, so references to it can say so.
  void refuse(std::type_index kind, std::string name) { refused_.emplace(kind, std::move(name)); }
  /// True when an asset of class `kind` and that name was refused, here or in a fallback.
  bool refused(std::type_index kind, const std::string& name) const;

 private:
  std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>> assets_;
  std::set<std::pair<std::type_index, std::string>> refused_;
  // A pack may be loading on a worker thread while another pack joins the list.
  mutable std::mutex fallbackMutex_;
  std::vector<const AssetLibrary*> fallbacks_;
};

}  // namespace snow
