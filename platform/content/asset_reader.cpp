/*
 * Turns a JSON object of asset groups into assets held by a library. Each entry is compiled into a
 * record value, written into a newly created asset, checked and finished, and only then adopted; a
 * failure on that path refuses the name instead. Errors go to the list owned by the source files,
 * and reading goes on with the next entry, so one run can report several problems. The library is
 * the state shared between assets files, so calls for one pack must pass the same one.
 */
#include "platform/content/asset_reader.h"

#include <algorithm>

#include "platform/asset.h"
#include "platform/asset_type.h"
#include "platform/content/scene_compiler.h"

namespace snow::content {

namespace {

// Serves one assets file: site_ fixes the file label used in errors, while the library and error
// list come from the caller and outlive the reader.
class AssetFileReader {
 public:
  AssetFileReader(SourceFiles& files, const ComponentRegistry& registry, std::string file, AssetLibrary& into)
      : files_(files),
        registry_(registry),
        errors_(files.errors()),
        kinds_(registry.assets()),
        site_{std::move(file), "", ""},
        into_(into),
        values_(files, registry, noScratch_, into, nullptr) {}

  void read(const Json& j) {
    if (!j.is_object()) {
      fail("", "expected an object of asset kinds, got " + describe(j));
      return;
    }
    std::vector<std::string_view> groups;
    for (const auto& type : kinds_.all()) groups.push_back(type->group);
    checkKeys(j, groups, errors_, site_);
    // In the registry's order, so textures come before the materials that name them.
    for (const auto& type : kinds_.all()) each(j, *type);
  }

 private:
  // The finish step's view of the pack, for one asset.
  class Finishing : public AssetFinish {
   public:
    Finishing(AssetFileReader& reader, const std::string& at, const RecordValue& written)
        : reader_(reader), at_(at), written_(written) {}
    // make() reads this after the finish step, whose only way to reject the asset is to have set
    // the flag.
    bool failed() const { return failed_; }

    // Looks at the compiled record's field list, not at the asset's current values.
    bool wrote(std::string_view field) const override {
      return std::any_of(written_.fields.begin(), written_.fields.end(),
                         [&](const FieldInfo* f) { return f->name == field; });
    }
    void fail(std::string_view field, std::string message) override {
      failed_ = true;
      reader_.fail(fieldAt(field), std::move(message));
    }
    const ComponentRegistry& registry() const override { return reader_.registry_; }
    // Gives a path under the pack folder without testing that the file exists. A path that does
    // not normalize also marks the asset as failed, so it is dropped even if the finish step
    // ignores the nullopt.
    std::optional<std::filesystem::path> packFile(std::string_view field, const std::string& rel,
                                                  std::string_view what) override {
      auto norm = SourceFiles::normalize(rel);
      if (!norm) {
        fail(field, std::string(what) + " " + inQuotes(rel) + " leaves the pack");
        return std::nullopt;
      }
      return reader_.files_.dir() / *norm;
    }
    // The slot must point to an object of the type that the record describes. It is filled before
    // the check runs, because the check is handed only the problem list and has to reach the
    // object by itself; the slot stays filled when the check fails.
    bool readRecordFile(std::string_view field, const std::string& rel, std::string_view what, const FieldInfo& record,
                        void* slot, const std::function<void(std::vector<FieldProblem>&)>& check) override {
      SourceFiles& files = reader_.files_;
      const Json* data = files.load(rel, Site{reader_.site_.file, "", fieldAt(field)}, what);
      if (!data) {
        failed_ = true;
        return false;
      }
      // Loaded, so it is inside the pack; its errors are named in it, from its top.
      const std::string file = files.label(*SourceFiles::normalize(rel));
      auto value = reader_.values_.compileDetached(record, *data, Site{file, "", ""});
      if (!value) {
        failed_ = true;
        return false;
      }
      writeDetached(record, slot, *value);
      std::vector<FieldProblem> problems;
      check(problems);
      for (const FieldProblem& p : problems) reader_.errors_.add(Site{file, "", p.field}, p.message);
      // An earlier failure must survive a later file that reads well, so the flag is never reset.
      failed_ = failed_ || !problems.empty();
      return problems.empty();
    }

   private:
    // With at_ "sprites.hero", field "image" gives "sprites.hero.image"; an empty field means the
    // asset as a whole and gives "sprites.hero".
    std::string fieldAt(std::string_view field) const { return field.empty() ? at_ : at_ + "." + std::string(field); }
    AssetFileReader& reader_;
    // This and written_ refer to objects in make()'s scope, so a Finishing must not be kept beyond
    // that call.
    const std::string& at_;
    const RecordValue& written_;
    bool failed_ = false;
  };

  void fail(const std::string& field, std::string message) {
    Site s = site_;
    s.field = field;
    errors_.add(s, std::move(message));
  }

  void each(const Json& j, const AssetType& type) {
    auto it = j.find(type.group);
    // A group may be left out of the file; that is no error.
    if (it == j.end()) return;
    if (!it->is_object()) {
      fail(type.group, "expected an object of named assets, got " + describe(*it));
      return;
    }
    for (const auto& [name, value] : it->items()) {
      std::string at = type.group + "." + name;
      if (name.empty()) fail(at, "an asset's name cannot be empty");
      else if (!value.is_object()) fail(at, "expected an object, got " + describe(value));
      else readDescribed(type, name, value, at);
    }
  }

  // The object is read as the class's record, with the rules and messages of component fields;
  // then the class's own check runs, and its finish step builds what the fields imply.
  void readDescribed(const AssetType& type, const std::string& name, const Json& j, const std::string& at) {
    // The first definition wins: a duplicate is reported and never built, and the asset already
    // held is left alone. This also catches a name repeated in another file read into the same
    // library.
    if (into_.find(type.cppType, name)) {
      fail(at, "a " + type.what + " named " + inQuotes(name) + " is already defined in this pack");
      return;
    }
    if (std::unique_ptr<Asset> asset = make(type, name, j, at)) into_.adopt(type.cppType, std::move(asset));
    else into_.refuse(type.cppType, name);
  }

  // The asset, or null once its errors are reported.
  std::unique_ptr<Asset> make(const AssetType& type, const std::string& name, const Json& j, const std::string& at) {
    // Compiling comes before creating, so no asset is made from JSON that does not fit the record.
    auto value = values_.compileDetached(type.asRecord, j, Site{site_.file, "", at});
    if (!value) return nullptr;
    std::unique_ptr<Asset> asset = type.create(name);
    writeDetached(type.asRecord, type.self(*asset), *value);
    std::vector<FieldProblem> problems;
    if (type.check) type.check(*asset, problems);
    for (const FieldProblem& p : problems) fail(p.field.empty() ? at : at + "." + p.field, p.message);
    // The finish step may rely on fields that have passed the class's check.
    if (!problems.empty()) return nullptr;
    if (type.finish) {
      // Relies on an asset's record compiling to a RecordValue; another alternative would make
      // std::get throw.
      Finishing finishing(*this, at, std::get<RecordValue>(*value));
      type.finish(*asset, finishing);
      if (finishing.failed()) return nullptr;
    }
    return asset;
  }

  SourceFiles& files_;
  const ComponentRegistry& registry_;
  ErrorList& errors_;
  const AssetRegistry& kinds_;
  Site site_;
  AssetLibrary& into_;
  // Asset fields name no scene objects (a kind that declares one is refused when registered), so
  // the value compiler never makes a component.
  ScratchComponents noScratch_;
  // Must stay declared after the members its constructor is given, noScratch_ among them, since
  // members are built in declaration order.
  SceneCompiler values_;
};

}  // namespace

void readAssets(SourceFiles& files, const ComponentRegistry& registry, const std::string& rel, const Site& namedAt,
                AssetLibrary& into) {
  const Json* j = files.load(rel, namedAt, "assets file");
  if (!j) return;
  AssetFileReader(files, registry, files.label(*SourceFiles::normalize(rel)), into).read(*j);
}

// Never returns null: an unreadable pack.json gives an empty library, and list entries that are
// not strings are skipped.
std::unique_ptr<AssetLibrary> readPackAssets(const std::filesystem::path& packDir, const ComponentRegistry& registry) {
  std::vector<ContentError> ignored;
  ErrorList errors(ignored);
  SourceFiles files(packDir, "", errors);
  auto library = std::make_unique<AssetLibrary>();
  const Json* pack = files.load("pack.json", Site{}, "");
  if (!pack || !pack->is_object()) return library;
  if (auto assets = pack->find("assets"); assets != pack->end() && assets->is_array())
    for (const Json& a : *assets)
      if (a.is_string()) readAssets(files, registry, a.get<std::string>(), Site{}, *library);
  return library;
}

}  // namespace snow::content
