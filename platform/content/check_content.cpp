/*
 * Checks a whole content folder and prints the result. The app pack is loaded first because the
 * other packs are loaded against its assets; then come the listed packs, scene names across packs
 * and, given an engine, the scenes and prefabs themselves. Every stage adds to one error list,
 * which decides both the last stage and the return value: 0 when it is empty, otherwise 1.
 */
#include "platform/content/check_content.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "platform/asset.h"
#include "platform/content/asset_reader.h"
#include "platform/content/content_pack.h"
#include "platform/content/scene_check.h"

namespace snow {

namespace {
constexpr const char* kAppPack = "app";
}

int checkContent(const std::filesystem::path& contentDir, const ComponentRegistry& registry, std::ostream& out,
                 Engine* engine) {
  std::vector<ContentError> errors;
  std::vector<std::unique_ptr<ContentPack>> packs;
  std::map<std::string, std::string, std::less<>> sceneOwner;  // scene name -> pack folder

  // Keeps a loaded pack and claims its scene names; a pack that failed to load is null and is
  // skipped. The first claim stands, so if "menu" is in app and then in extra, the error is placed
  // in extra/pack.json and names app.
  auto note = [&](const std::string& folder, std::unique_ptr<ContentPack> pack) {
    if (!pack) return;
    for (const std::string& scene : pack->sceneNames()) {
      auto [it, fresh] = sceneOwner.emplace(scene, folder);
      if (!fresh)
        errors.push_back(ContentError{folder + "/pack.json", "", "scenes." + scene,
                                      "scene \"" + scene + "\" is also in the pack in " + it->second + "/"});
    }
    packs.push_back(std::move(pack));
  };

  auto app = loadContentPack(contentDir / kAppPack, registry, nullptr, errors);
  // Other packs name the app's assets: when the app pack has errors, still give them what it holds.
  std::unique_ptr<AssetLibrary> fallback;
  // Only borrowed: the assets belong to app or to fallback, so fallback has to live until the
  // other packs are loaded.
  const AssetLibrary* shared =
      app ? &app->assets() : (fallback = content::readPackAssets(contentDir / kAppPack, registry)).get();

  std::vector<std::filesystem::path> folders;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(contentDir, ec))
    if (entry.is_directory() && entry.path().filename() != kAppPack &&
        std::filesystem::exists(entry.path() / "pack.json"))
      folders.push_back(entry.path());
  if (ec) errors.push_back(ContentError{contentDir.string(), "", "", "cannot list the folder: " + ec.message()});
  // Directory order is unspecified; sorting keeps the error order, and which pack owns a repeated
  // scene name, the same between runs.
  std::sort(folders.begin(), folders.end());

  // A pack the game loads must be there: the check cannot pass content the game cannot start.
  if (app) {
    const auto names = app->packs();
    // The index goes into the error's field: a missing second entry is reported at packs[1].
    for (std::size_t i = 0; i < names.size(); ++i)
      if (!std::filesystem::exists(contentDir / names[i] / "pack.json", ec))
        errors.push_back(ContentError{std::string(kAppPack) + "/pack.json", "", "packs[" + std::to_string(i) + "]",
                                      "pack \"" + names[i] + "\" not found (no " + names[i] + "/pack.json)"});
  }

  std::vector<std::pair<std::string, std::unique_ptr<ContentPack>>> others;
  for (const auto& folder : folders)
    others.emplace_back(folder.filename().string(), loadContentPack(folder, registry, shared, errors));
  // Moving the pointer leaves the pack itself in place, but app is null from here on. It goes
  // first so that its scene names take precedence.
  note(kAppPack, std::move(app));
  for (auto& [folder, pack] : others) note(folder, std::move(pack));
  std::size_t sceneCount = 0;
  for (const auto& p : packs) sceneCount += p->sceneNames().size();
  // Scenes are run only when everything before was free of errors.
  if (engine && errors.empty()) {
    NamedPacks checked;
    // The checker gets raw pointers, so packs must keep its contents while check is in use.
    for (const auto& p : packs) checked.emplace_back(p->name(), p.get());
    // The check the game runs on each scene when it is first asked for.
    SceneCheck check(*engine, std::move(checked));
    for (const auto& p : packs) {
      // Prefabs are built and checked like scenes.
      std::vector<std::string> names = p->sceneNames();
      for (std::string& prefab : p->prefabNames()) names.push_back(std::move(prefab));
      for (const std::string& name : names)
        for (ContentError& e : check.run(*p, name)) errors.push_back(std::move(e));
    }
  }
  const std::size_t packCount = packs.size();

  for (const ContentError& e : errors) out << e.text() << '\n';
  if (errors.empty()) {
    // Two packs with 3 and 2 scenes print "content OK: 2 packs, 5 scenes"; prefabs are checked but
    // not counted.
    out << "content OK: " << packCount << (packCount == 1 ? " pack, " : " packs, ") << sceneCount
        << (sceneCount == 1 ? " scene" : " scenes") << '\n';
    return 0;
  }
  out << errors.size() << (errors.size() == 1 ? " error" : " errors") << '\n';
  return 1;
}

}  // namespace snow
