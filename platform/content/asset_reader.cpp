#include "platform/content/asset_reader.h"

#include <algorithm>

#include "platform/asset.h"
#include "platform/asset_type.h"
#include "platform/audio/wav.h"
#include "platform/content/field_value.h"
#include "platform/content/scene_compiler.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace snow::content {

namespace {

const std::vector<std::string_view> kDepthOfFieldModes = {"Gaussian", "Bokeh"};

class AssetFileReader {
 public:
  AssetFileReader(SourceFiles& files, std::string file, AssetLibrary& into)
      : files_(files),
        errors_(files.errors()),
        site_{std::move(file), "", ""},
        into_(into),
        values_(files, noComponents_, noScratch_, into, nullptr) {}

  void read(const Json& j) {
    if (!j.is_object()) {
      fail("", "expected an object of asset kinds, got " + describe(j));
      return;
    }
    checkKeys(j, {"sprites", "audioClips", "volumeProfiles", "renderPipelines", "textures", "materials", "meshes"},
              errors_, site_);
    const AssetRegistry& kinds = engineAssetTypes();
    auto described = [this](const AssetType& type) {
      return [this, &type](const std::string& name, const Json& v, const std::string& at, const char*) {
        readDescribed(type, name, v, at);
      };
    };
    each(j, "sprites", "sprite", described(*kinds.findGroup("sprites")));
    each(j, "audioClips", "sound", described(*kinds.findGroup("audioClips")));
    each(j, "volumeProfiles", "volume profile", [this](auto&&... a) { volumeProfile(a...); });
    each(j, "renderPipelines", "render pipeline", described(*kinds.findGroup("renderPipelines")));
    // Textures before the materials that name them.
    each(j, "textures", "texture", [this](auto&&... a) { texture(a...); });
    each(j, "materials", "material", [this](auto&&... a) { material(a...); });
    each(j, "meshes", "mesh", [this](auto&&... a) { mesh(a...); });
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

  // A kind described by its class: the object is read as the class's record, with the rules and
  // messages of component fields, then the class's own check runs.
  void readDescribed(const AssetType& type, const std::string& name, const Json& j, const std::string& at) {
    if (into_.find(type.cppType, name)) {
      fail(at, "a " + type.what + " named " + inQuotes(name) + " is already defined in this pack");
      return;
    }
    auto value = values_.compileDetached(type.asRecord, j, Site{site_.file, "", at});
    if (!value) return;
    std::unique_ptr<Asset> asset = type.create(name);
    writeDetached(type.asRecord, type.self(*asset), *value);
    std::vector<FieldProblem> problems;
    if (type.check) type.check(*asset, problems);
    for (const FieldProblem& p : problems) fail(at + "." + p.field, p.message);
    if (!problems.empty()) return;
    if (auto* clip = dynamic_cast<AudioClip*>(asset.get())) loadSound(*clip, at);
    into_.adopt(type.cppType, std::move(asset));
  }

  // WAVE files are decoded here, so a missing or broken one is a content error; other kinds
  // have no decoder and stay silent.
  void loadSound(AudioClip& c, const std::string& at) {
    std::filesystem::path file(c.file);
    if (file.extension() != ".wav") return;
    auto rel = SourceFiles::normalize(c.file);
    if (!rel) {
      fail(at + ".file", "sound file " + inQuotes(c.file) + " leaves the pack");
      return;
    }
    std::string error;
    auto pcm = readWav(files_.dir() / *rel, error);
    if (!pcm) {
      fail(at + ".file", "sound file " + inQuotes(c.file) + ": " + error);
      return;
    }
    c.length = pcm->length();
    c.pcm = std::make_shared<const AudioPcm>(std::move(*pcm));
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

  template <class T>
  T* addAsset(std::unique_ptr<T> made, const std::string& at, const char* what) {
    if (into_.find<T>(made->name())) {
      fail(at, std::string("a ") + what + " named " + inQuotes(made->name()) + " is already defined in this pack");
      return nullptr;
    }
    return &into_.adopt(std::move(made));
  }

  void texture(const std::string& name, const Json& j, const std::string& at, const char* what) {
    checkKeys(j, {"width", "height", "color", "float"}, errors_, Site{site_.file, "", ""}, at + ".");
    int width = 1, height = 1;
    Color fill{1, 1, 1, 1};
    bool isFloat = false;
    auto side = [](const Json& v, std::string& error) { return readInt(v, error, 1, 4096); };
    field(j, "width", at, width, side);
    field(j, "height", at, height, side);
    field(j, "color", at, fill, readColor);
    field(j, "float", at, isFloat, readBool);
    auto t = std::make_unique<Texture>(name, width, height, fill);
    t->setFloat(isFloat);
    addAsset(std::move(t), at, what);
  }

  void material(const std::string& name, const Json& j, const std::string& at, const char* what) {
    checkKeys(j, {"shader", "colors", "floats", "textures"}, errors_, Site{site_.file, "", ""}, at + ".");
    auto m = std::make_unique<Material>(name);
    std::string shader = m->shader();
    field(j, "shader", at, shader, [](const Json& v, std::string& error) -> std::optional<std::string> {
      auto s = readString(v, error);
      const std::string_view kinds[] = {shader_kind::kLit, shader_kind::kUnlit, shader_kind::kSky,
                                        shader_kind::kParticle};
      if (s && std::find(std::begin(kinds), std::end(kinds), *s) == std::end(kinds)) {
        error = "unknown shader " + inQuotes(*s) + " (one of Lit, Unlit, Sky, Particle)";
        return std::nullopt;
      }
      return s;
    });
    m->setShader(shader);
    properties(j, "colors", at, [&](const std::string& key, const Json& v, std::string& error) {
      if (auto c = readColor(v, error)) m->setColor(key, *c);
    });
    properties(j, "floats", at, [&](const std::string& key, const Json& v, std::string& error) {
      if (auto f = readFloat(v, error)) m->setFloat(key, *f);
    });
    properties(j, "textures", at, [&](const std::string& key, const Json& v, std::string& error) {
      auto s = readString(v, error);
      if (!s) return;
      if (Texture* t = into_.find<Texture>(*s)) m->setTexture(key, t);
      else error = "no texture named " + inQuotes(*s) + " (textures: an assets file's \"textures\")";
    });
    addAsset(std::move(m), at, what);
  }

  template <class Read>
  void properties(const Json& j, const char* key, const std::string& at, Read read) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_object()) {
      fail(at + "." + key, "expected an object of named properties, got " + describe(*it));
      return;
    }
    for (const auto& [name, value] : it->items()) {
      std::string error;
      read(name, value, error);
      if (!error.empty()) fail(at + "." + key + "." + name, error);
    }
  }

  void mesh(const std::string& name, const Json& j, const std::string& at, const char* what) {
    checkKeys(j, {"shape", "size", "segments", "color", "file"}, errors_, Site{site_.file, "", ""}, at + ".");
    bool hasShape = j.contains("shape"), hasFile = j.contains("file");
    if (hasShape == hasFile) {
      fail(at, "a mesh needs either \"shape\" (one of Box, Cylinder, Sphere, Plane) or \"file\", not both");
      return;
    }
    std::unique_ptr<Mesh> m;
    if (hasShape) {
      int shape = 0, segments = 24;
      Vec3 size = Vec3::one();
      field(j, "shape", at, shape, [](const Json& v, std::string& error) -> std::optional<int> {
        auto s = readString(v, error);
        if (!s) return std::nullopt;
        auto it = std::find(kSolidShapeNames.begin(), kSolidShapeNames.end(), *s);
        if (it == kSolidShapeNames.end()) {
          error = "unknown shape " + inQuotes(*s) + " (one of Box, Cylinder, Sphere, Plane)";
          return std::nullopt;
        }
        return static_cast<int>(it - kSolidShapeNames.begin());
      });
      field(j, "size", at, size, readVec3);
      field(j, "segments", at, segments, [](const Json& v, std::string& error) { return readInt(v, error, 3, 256); });
      m = Mesh::generate(name, static_cast<SolidShape>(shape), size, segments);
    } else {
      std::string file;
      field(j, "file", at, file, readString);
      if (file.empty()) return;
      Site namedAt{site_.file, "", at + ".file"};
      const Json* data = files_.load(file, namedAt, "mesh file");
      if (!data) return;
      std::string error;
      auto d = meshData(*data, error);
      if (!d) {
        errors_.add(Site{files_.label(*SourceFiles::normalize(file)), "", error.substr(0, error.find(':'))},
                    error.substr(error.find(':') + 2));
        return;
      }
      m = std::make_unique<Mesh>(name, std::move(*d));
    }
    if (j.contains("color")) {
      Color c;
      field(j, "color", at, c, readColor);
      m->setVertexColor(c);
    }
    addAsset(std::move(m), at, what);
  }

  // A mesh file: "positions" [[x, y, z], ...], optional "normals", "uvs", "colors" of the same
  // count, and "triangles", three vertex indices a triangle. Errors come as "field: message".
  static std::optional<MeshData> meshData(const Json& j, std::string& error) {
    if (!j.is_object()) {
      error = ": expected a mesh object, got " + describe(j);
      return std::nullopt;
    }
    auto list = [&](const char* key, bool required) -> const Json* {
      auto it = j.find(key);
      if (it == j.end()) {
        if (required) error = std::string(key) + ": missing";
        return nullptr;
      }
      if (!it->is_array()) {
        error = std::string(key) + ": expected an array, got " + describe(*it);
        return nullptr;
      }
      return &*it;
    };
    const Json* positions = list("positions", true);
    if (!positions) return std::nullopt;
    const Json* triangles = list("triangles", true);
    if (!triangles) return std::nullopt;
    MeshData d;
    d.vertices.resize(positions->size());
    for (std::size_t i = 0; i < positions->size(); ++i) {
      std::string e;
      auto p = readVec3((*positions)[i], e);
      if (!p) {
        error = "positions[" + std::to_string(i) + "]: " + e;
        return std::nullopt;
      }
      d.vertices[i] = {*p, {0, 1, 0}, {1, 1, 1, 1}};
    }
    auto perVertex = [&](const char* key, auto read, auto store) {
      const Json* a = list(key, false);
      if (!error.empty()) return false;
      if (!a) return true;
      if (a->size() != d.vertices.size()) {
        error = std::string(key) + ": " + std::to_string(a->size()) + " entries for " +
                std::to_string(d.vertices.size()) + " positions";
        return false;
      }
      for (std::size_t i = 0; i < a->size(); ++i) {
        std::string e;
        auto v = read((*a)[i], e);
        if (!v) {
          error = std::string(key) + "[" + std::to_string(i) + "]: " + e;
          return false;
        }
        store(d.vertices[i], *v);
      }
      return true;
    };
    if (!perVertex("normals", readVec3, [](MeshVertex& v, Vec3 n) { v.normal = n.normalized(); }) ||
        !perVertex("uvs", readVec2, [](MeshVertex& v, Vec2 uv) { v.uv = uv; }) ||
        !perVertex("colors", readColor, [](MeshVertex& v, Color c) { v.color = c; }))
      return std::nullopt;
    if (triangles->size() % 3 != 0 || triangles->empty()) {
      error = "triangles: expected three indices a triangle, got " + std::to_string(triangles->size());
      return std::nullopt;
    }
    for (std::size_t i = 0; i < triangles->size(); ++i) {
      std::string e;
      auto v = readInt((*triangles)[i], e, 0, static_cast<long long>(d.vertices.size()) - 1);
      if (!v) {
        error = "triangles[" + std::to_string(i) + "]: " + e;
        return std::nullopt;
      }
      d.indices.push_back(static_cast<std::uint32_t>(*v));
    }
    return d;
  }

  SourceFiles& files_;
  ErrorList& errors_;
  Site site_;
  AssetLibrary& into_;
  // Asset values name no scene objects: the value compiler runs without component classes.
  ComponentRegistry noComponents_;
  ScratchComponents noScratch_;
  SceneCompiler values_;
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
