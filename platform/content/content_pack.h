#pragma once
// Content is data: scene files that list scene objects and their components with field
// values, shared files that several scenes include, and assets. A pack is validated whole
// when it is loaded, so building a scene from it later cannot fail; with a check cache, a
// version not checked before is checked scene by scene instead (see loadContentPack), and a
// scene that fails is refused when it is asked for.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace snow {

class AssetLibrary;
class ComponentRegistry;
class Scene;
namespace content {
struct ScenePlan;
}

/// One problem found in content: where it is and what is wrong.
struct ContentError {
  std::string file;        // relative to the content folder
  std::string objectPath;  // "Canvas/Panel/Knob", or empty
  std::string field;       // "ShiftKnob.HoriLimit", or empty
  std::string message;
  /// "scenes/Garage.json: Canvas/Panel/Knob: ShiftKnob.HoriLimit: expected a number, got "x""
  std::string text() const;
};

/// Builds one scene's objects into a Scene, a few at a time, so loading can run over frames.
class SceneBuild {
 public:
  virtual ~SceneBuild() = default;
  /// Builds up to `budget` more objects; true once every object exists and every reference is set.
  virtual bool step(int budget) = 0;
  /// 0 to 1.
  virtual float progress() const = 0;
};

class ContentPack {
 public:
  virtual ~ContentPack() = default;
  virtual const std::string& name() const = 0;
  virtual bool hasScene(std::string_view scene) const = 0;
  virtual std::vector<std::string> sceneNames() const = 0;
  /// Scene names in build order (the app content declares it; other packs may leave it empty).
  virtual const std::vector<std::string>& buildOrder() const = 0;
  /// The other packs the game loads after this one (the app content names them), by folder name.
  virtual std::vector<std::string> packs() const { return {}; }
  /// The pack's own assets (sprites, sounds, profiles); references look here first, then in the engine's library.
  virtual AssetLibrary& assets() const = 0;
  virtual std::unique_ptr<SceneBuild> build(std::string_view scene, Scene& into) const = 0;
  /// The scene compiles (it may still be refused by its classes' checks); build() then works.
  virtual bool canBuild(std::string_view scene) const { return hasScene(scene); }
  /// True when this exact content passed the whole check in an earlier run, so its scenes are
  /// compiled as they are first built.
  virtual bool checkedEarlier() const { return false; }
  /// What is wrong with the scene as far as it was checked: compiled now if it was not yet, and
  /// what the component classes' checks found once they were noted. A scene with errors must
  /// not be built. Empty for a scene that passed or that the pack does not hold.
  /// The whole check of a scene, classes' checks included, is SceneCheck (checked_scenes.h).
  virtual std::vector<ContentError> sceneErrors(std::string_view /*scene*/) const { return {}; }
  /// True while the component classes' checks of the scene are still to run: they need an
  /// engine, so whoever has one runs them and notes the outcome. False once noted, and for a
  /// version that passed the whole check before.
  virtual bool awaitsClassChecks(std::string_view /*scene*/) const { return false; }
  /// Once every scene is compiled (the rest of a first check finished), those still awaiting
  /// the classes' checks; empty before.
  virtual std::vector<std::string> scenesAwaitingClassChecks() const { return {}; }
  /// The outcome of the classes' checks of the scene; errors refuse it from then on.
  virtual void noteClassChecks(std::string_view /*scene*/, std::vector<ContentError> /*errors*/) const {}
  /// Compiles every scene not compiled yet, on this thread, and records the version in the check
  /// cache once every scene passed, the classes' checks included; true when all passed so far.
  virtual bool checkAll() const { return true; }
  /// Returns once the background check of the scenes not asked for has ended, if one runs.
  virtual void waitForRestOfCheck() const {}
  /// The checked plan of the shared object file named `prefab` in pack.json, or nullptr.
  virtual const content::ScenePlan* prefab(std::string_view /*prefab*/) const { return nullptr; }
  virtual std::vector<std::string> prefabNames() const { return {}; }
  /// Builds the scene (or else the prefab) into `scratch` (a scene that is not running) and lists what the component
  /// classes' own checks find wrong in it, each naming the file the object is written in.
  virtual std::vector<ContentError> checkScene(std::string_view scene, Scene& scratch) const = 0;
};

/// Loads and checks the pack in `dir`. On any error returns nullptr and lists every error found.
/// `shared` holds assets of packs loaded before (the app content) that this one may name.
/// Touches nothing but its arguments, so it may run on a background thread.
/// The pack keeps pointers to assets in `shared`, which must outlive it. Build into a scene
/// that is not yet activated: objects then get their values before any lifecycle moment.
/// How a pack loaded with a check cache checks the scenes of a version not checked before.
enum class RestOfCheck {
  Background,  ///< each scene when first asked for, the others on a low-priority thread
  AsAsked,     ///< each scene when first asked for, the others only through checkAll()
};

/// `checkCache` (a folder; empty for none: every scene is checked up front) records each
/// content version that passed the whole check. Loading that version again checks only the pack
/// file and assets up front and compiles each scene when it is first built. A version not
/// checked before has its pack file, assets and prefabs checked up front and its scenes as
/// `rest` says; it is recorded only once every scene passed, so a start cut short records nothing.
std::unique_ptr<ContentPack> loadContentPack(const std::filesystem::path& dir, const ComponentRegistry& registry,
                                             const AssetLibrary* shared, std::vector<ContentError>& errors,
                                             const std::filesystem::path& checkCache = {},
                                             RestOfCheck rest = RestOfCheck::Background);

/// As loadContentPack, from file texts held in memory (path inside the pack -> text, with a
/// "pack.json"), with no file read: the entry point for fuzzing the content parser and checks.
/// Errors name the files as "memory/<path>".
std::unique_ptr<ContentPack> loadContentPackFromTexts(std::map<std::string, std::string, std::less<>> texts,
                                                      const ComponentRegistry& registry, const AssetLibrary* shared,
                                                      std::vector<ContentError>& errors);

}  // namespace snow
