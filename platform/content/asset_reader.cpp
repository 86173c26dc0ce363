#include "platform/content/asset_reader.h"

#include <algorithm>

#include "platform/asset.h"
#include "platform/content/field_value.h"

namespace snow::content {

namespace {

const std::vector<std::string_view> kDepthOfFieldModes = {"Gaussian", "Bokeh"};

class AssetFileReader {
 public:
  AssetFileReader(SourceFiles& files, std::string file, AssetLibrary& into)
      : errors_(files.errors()), site_{std::move(file), "", ""}, into_(into) {}

  void read(const Json& j) {
    if (!j.is_object()) {
      fail("", "expected an object of asset kinds, got " + describe(j));
      return;
    }
    checkKeys(j, {"sprites", "audioClips", "volumeProfiles", "renderPipelines"}, errors_, site_);
    each(j, "sprites", "sprite", [this](auto&&... a) { sprite(a...); });
    each(j, "audioClips", "sound", [this](auto&&... a) { audioClip(a...); });
    each(j, "volumeProfiles", "volume profile", [this](auto&&... a) { volumeProfile(a...); });
    each(j, "renderPipelines", "render pipeline", [this](auto&&... a) { renderPipeline(a...); });
  }

 private:
  void fail(const std::string& field, std::string message) {
    Site s = site_;
    s.field = field;
    errors_.add(s, std::move(message));
  }

  template <class Read>
  void each(const Json& j, const char* group, const char* what, Read read) {
    auto it = j.find(group);
    if (it == j.end()) return;
    if (!it->is_object()) {
      fail(group, "expected an object of named assets, got " + describe(*it));
      return;
    }
    for (const auto& [name, value] : it->items()) {
      std::string at = std::string(group) + "." + name;
      if (name.empty()) fail(at, "an asset's name cannot be empty");
      else if (!value.is_object()) fail(at, "expected an object, got " + describe(value));
      else read(name, value, at, what);
    }
  }

  template <class T>
  T* add(const std::string& name, const std::string& at, const char* what) {
    if (into_.find<T>(name)) {
      fail(at, std::string("a ") + what + " named " + inQuotes(name) + " is already defined in this pack");
      return nullptr;
    }
    return &into_.add<T>(name);
  }

  template <class T, class Reader>
  void field(const Json& j, const char* key, const std::string& at, T& into, Reader reader) {
    auto it = j.find(key);
    if (it == j.end()) return;
    std::string error;
    if (auto v = reader(*it, error)) into = *v;
    else fail(at + "." + key, error);
  }

  static std::optional<float> nonNegative(const Json& v, std::string& error) {
    auto f = readFloat(v, error);
    if (f && *f < 0) {
      error = "must not be negative, got " + v.dump();
      return std::nullopt;
    }
    return f;
  }

  void sprite(const std::string& name, const Json& j, const std::string& at, const char* what) {
    checkKeys(j, {"texture", "color", "size"}, errors_, Site{site_.file, "", ""}, at + ".");
    Sprite* s = add<Sprite>(name, at, what);
    if (!s) return;
    field(j, "texture", at, s->texture, readString);
    field(j, "color", at, s->tint, readColor);
    field(j, "size", at, s->size, readVec2);
  }

  void audioClip(const std::string& name, const Json& j, const std::string& at, const char* what) {
    checkKeys(j, {"file", "length"}, errors_, Site{site_.file, "", ""}, at + ".");
    AudioClip* c = add<AudioClip>(name, at, what);
    if (!c) return;
    field(j, "file", at, c->file, readString);
    field(j, "length", at, c->length, nonNegative);
  }

  void volumeProfile(const std::string& name, const Json& j, const std::string& at, const char* what) {
    checkKeys(j, {"effects"}, errors_, Site{site_.file, "", ""}, at + ".");
    VolumeProfile* p = add<VolumeProfile>(name, at, what);
    if (!p) return;
    auto it = j.find("effects");
    if (it == j.end()) return;
    if (!it->is_array()) {
      fail(at + ".effects", "expected an array, got " + describe(*it));
      return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      const Json& e = (*it)[i];
      std::string here = at + ".effects[" + std::to_string(i) + "]";
      if (!e.is_object()) {
        fail(here, "expected an effect object, got " + describe(e));
        continue;
      }
      checkKeys(e, {"kind", "active", "mode", "settings"}, errors_, Site{site_.file, "", ""}, here + ".");
      PostEffect effect;
      if (!e.contains("kind")) fail(here + ".kind", "missing \"kind\"");
      field(e, "kind", here, effect.kind, readString);
      field(e, "active", here, effect.active, readBool);
      field(e, "mode", here, effect.mode, [](const Json& v, std::string& error) -> std::optional<std::string> {
        auto s = readString(v, error);
        if (s && std::find(kDepthOfFieldModes.begin(), kDepthOfFieldModes.end(), *s) == kDepthOfFieldModes.end()) {
          error = "unknown mode " + inQuotes(*s) + " (one of Gaussian, Bokeh)";
          return std::nullopt;
        }
        return s;
      });
      if (auto s = e.find("settings"); s != e.end()) {
        if (!s->is_object()) {
          fail(here + ".settings", "expected an object of numbers, got " + describe(*s));
        } else {
          for (const auto& [key, value] : s->items()) {
            std::string error;
            if (auto f = readFloat(value, error)) effect.settings[key] = *f;
            else fail(here + ".settings." + key, error);
          }
        }
      }
      p->effects.push_back(std::move(effect));
    }
  }

  void renderPipeline(const std::string& name, const Json& j, const std::string& at, const char* what) {
    checkKeys(j, {"shadowDistance", "renderScale"}, errors_, Site{site_.file, "", ""}, at + ".");
    RenderPipelineAsset* r = add<RenderPipelineAsset>(name, at, what);
    if (!r) return;
    field(j, "shadowDistance", at, r->shadowDistance, nonNegative);
    field(j, "renderScale", at, r->renderScale, [](const Json& v, std::string& error) -> std::optional<float> {
      auto f = readFloat(v, error);
      if (f && *f <= 0) {
        error = "must be above 0, got " + v.dump();
        return std::nullopt;
      }
      return f;
    });
  }

  ErrorList& errors_;
  Site site_;
  AssetLibrary& into_;
};

}  // namespace

void readAssets(SourceFiles& files, const std::string& rel, const Site& namedAt, AssetLibrary& into) {
  const Json* j = files.load(rel, namedAt, "assets file");
  if (!j) return;
  AssetFileReader(files, files.label(*SourceFiles::normalize(rel)), into).read(*j);
}

std::unique_ptr<AssetLibrary> readPackAssets(const std::filesystem::path& packDir) {
  std::vector<ContentError> ignored;
  ErrorList errors(ignored);
  SourceFiles files(packDir, "", errors);
  auto library = std::make_unique<AssetLibrary>();
  const Json* pack = files.load("pack.json", Site{}, "");
  if (!pack || !pack->is_object()) return library;
  if (auto assets = pack->find("assets"); assets != pack->end() && assets->is_array())
    for (const Json& a : *assets)
      if (a.is_string()) readAssets(files, a.get<std::string>(), Site{}, *library);
  return library;
}

}  // namespace snow::content
