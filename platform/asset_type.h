#pragma once
// What the engine knows of each asset kind: the fields an assets file sets, declared once per
// class in a static `describe(ClassBuilder<Self>&)` as components declare theirs, so the
// content check applies the same rules with the same messages and scripts print them alike.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"

namespace snow {

/// What an asset kind's finish step may use: the pack's files and where to report problems.
class ComponentRegistry;

class AssetFinish {
 public:
  virtual ~AssetFinish() = default;
  /// True when the assets file set `field` (a default left alone is not set).
  virtual bool wrote(std::string_view field) const = 0;
  /// Reports a problem at the asset's `field` (empty: the asset itself); the asset is not kept.
  virtual void fail(std::string_view field, std::string message) = 0;
  /// The classes, asset kinds and shader kinds of the engine reading it.
  virtual const ComponentRegistry& registry() const = 0;
  /// Where the pack's file `rel`, named by `field`, is; nullopt once reported as leaving the pack.
  virtual std::optional<std::filesystem::path> packFile(std::string_view field, const std::string& rel,
                                                        std::string_view what) = 0;
  /// Reads the pack's JSON file `rel`, named by `field`, as the record `record` describes into
  /// `slot`, checked as asset fields are, then runs `check`; problems are reported in that file.
  /// False once anything was reported.
  virtual bool readRecordFile(std::string_view field, const std::string& rel, std::string_view what,
                              const FieldInfo& record, void* slot,
                              const std::function<void(std::vector<FieldProblem>&)>& check) = 0;
};

class AssetType {
 public:
  AssetType();
  ~AssetType();
  /// The class ("Sprite").
  std::string name;
  /// Its key in an assets file ("sprites").
  std::string group;
  /// How messages name one ("sprite").
  std::string what;
  std::type_index cppType{typeid(void)};
  /// The asset as a record of its declared fields: content reads, checks and prints it as one.
  FieldInfo asRecord;
  std::unique_ptr<Asset> (*create)(std::string name) = nullptr;
  /// The asset as the owner its fields' addresses start from.
  void* (*self)(Asset& asset) = nullptr;
  /// Checks of a set-up that single values cannot show (a rectangle whose max is below its min).
  std::function<void(const Asset&, std::vector<FieldProblem>&)> check;
  /// Builds what the fields imply once they passed the check (pixels, triangles, samples); may
  /// be empty.
  std::function<void(Asset&, AssetFinish&)> finish;

  const std::vector<FieldInfo>& fields() const;
  const FieldInfo* field(std::string_view n) const;
};

/// The asset kinds content may define, by class and by assets-file key, in the order an assets
/// file is read: a kind comes after the kinds its fields name (textures before materials).
/// Each engine's component registry holds one (ComponentRegistry::assets()).
class AssetRegistry {
 public:
  template <class T>
  AssetType& add(std::string name, std::string group, std::string what) {
    auto type = std::make_unique<AssetType>();
    type->name = std::move(name);
    type->group = std::move(group);
    type->what = std::move(what);
    type->cppType = std::type_index(typeid(T));
    type->create = [](std::string n) -> std::unique_ptr<Asset> { return std::make_unique<T>(std::move(n)); };
    type->self = [](Asset& a) -> void* { return static_cast<T*>(&a); };
    auto record = std::make_shared<RecordInfo>();
    record->name = type->name;
    ClassBuilder<T> b(*type, record->fields);
    T::describe(b);
    record->makeDefault = []() -> std::shared_ptr<void> { return std::make_shared<T>(std::string()); };
    return insert(std::move(type), std::move(record));
  }
  const AssetType* find(std::string_view name) const;
  const AssetType* findGroup(std::string_view group) const;
  /// The kind of `asset`, or nullptr for a kind not described.
  const AssetType* typeOf(const Asset& asset) const;
  const std::vector<std::unique_ptr<AssetType>>& all() const { return types_; }

 private:
  AssetType& insert(std::unique_ptr<AssetType> type, std::shared_ptr<RecordInfo> record);
  std::vector<std::unique_ptr<AssetType>> types_;
};

/// Adds the engine's own asset kinds.
void registerPlatformAssetKinds(AssetRegistry& registry);

/// Reads a field of an asset, or a part of one (`size.x`, `rects.1.min`), as text; the whole
/// asset on one line for an empty path; nullopt when there is none.
std::optional<std::string> readAssetText(const AssetType& type, Asset& asset, std::string_view path = {});

}  // namespace snow
