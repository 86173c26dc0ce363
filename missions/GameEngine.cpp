/*
 * Runs the end of a level. LevelFinished stops game time, shows the results layer and copies the
 * trip's figures; waitNGo then starts the first figure, and onFrame counts the figures up one
 * after another, each handing over to the next through _pressing. MoveOn takes the screen down and
 * restarts time, while LevelFailed shows the other layer. With the time scale at 0, whatever moves
 * on the results screen must use real time. The remaining operations forward button presses to the
 * cameras, the lights or scene loading.
 */
#include "missions/GameEngine.h"

#include <cmath>
#include <cstdio>

#include "core/scene_flow.h"
#include "missions/HumanCarryLicence.h"
#include "missions/missions_util.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "vehicle/EmissiveManager.h"
#include "vehicle/VehicleController.h"
#include "weather/WeatherEngine.h"

namespace snow {

void GameEngine::describe(ClassBuilder<GameEngine>& b) {
  b.field("_em", &GameEngine::_em)
      .field("_we", &GameEngine::_we)
      .field("WinLayer", &GameEngine::WinLayer)
      .field("FailLayer", &GameEngine::FailLayer)
      .field("Restart", &GameEngine::Restart)
      .field("Stats", &GameEngine::Stats)
      .field("_pressing", &GameEngine::_pressing)
      .field("_statsf", &GameEngine::_statsf)
      .field("statWrite", &GameEngine::statWrite)
      .field("statLerper", &GameEngine::statLerper)
      .field("_as", &GameEngine::_as)
      .field("_clips", &GameEngine::_clips)
      .field("_aucheck", &GameEngine::_aucheck)
      .field("_Licencer", &GameEngine::_Licencer)
      .field("BonusObj", &GameEngine::BonusObj)
      .field("rewardObj", &GameEngine::rewardObj)
      .field("RewardText", &GameEngine::RewardText)
      .field("NoNewObj", &GameEngine::NoNewObj)
      .field("_CarAudios", &GameEngine::_CarAudios)
      .field("_bonus", &GameEngine::_bonus)
      .operation("LevelFinished", &GameEngine::LevelFinished)
      .operation("LevelFailed", &GameEngine::LevelFailed)
      .operation("MoveOn", &GameEngine::MoveOn)
      .operation("BackToMenu", &GameEngine::BackToMenu)
      .operation("RestartGame", &GameEngine::RestartGame)
      .operation("Quit", &GameEngine::Quit)
      .operation("CameraToggle", &GameEngine::CameraToggle)
      .operation("LightToggle", &GameEngine::LightToggle)
      .operation("PushBrakes", &GameEngine::PushBrakes)
      .operation("ReleaseBrakes", &GameEngine::ReleaseBrakes);
}

// Negative, NaN and infinite values count as 0, and values too large for the integer cast also
// give 0. 3725.9 becomes 3725 and reads "01:02:05"; hours wrap at a day, so 90000 s reads
// "01:00:00".
std::string GameEngine::formatDuration(float seconds) {
  double s = std::isfinite(seconds) && seconds > 0 ? std::floor(static_cast<double>(seconds)) : 0;
  long long whole = s > 9.0e15 ? 0 : static_cast<long long>(s);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (whole / 3600) % 24, (whole / 60) % 60, whole % 60);
  return buf;
}

std::string GameEngine::formatFixed(float v) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  std::string s = buf;
  // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped.
  if (s == "-0.0") s = "0.0";
  return s;
}

std::string GameEngine::formatShort(float v) {
  std::string s = formatFixed(v);
  // Only a leading "0." matches, so 0.5 gives ".5" and 10.5 stays as it is; -0.5 gives "-.5".
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

// Only the fuel figure changes form at the end: 0.5 counts as ".5 lt" and settles as "0.5 lt".
std::string GameEngine::formatFigure(std::size_t i, float v, bool final) {
  if (i == 0) return formatDuration(v);
  if (i == 1) return formatShort(v) + " m";
  return (final ? formatFixed(v) : formatShort(v)) + " lt";
}

void GameEngine::playOnce(std::size_t clip) {
  if (AudioSource* as = _as.get(); as && clip < _clips.size() && _clips[clip]) as->playOneShot(_clips[clip]);
}

void GameEngine::LevelFinished(int price, bool bonus) {
  // The first outcome stands: a completion after a failure changes nothing, and LevelFailed makes
  // the matching check on the results layer.
  if (FailLayer && FailLayer->activeSelf()) return;
  // Before anything changes: without its layer the results screen would stop time for good.
  if (!WinLayer)
    throw NullReferenceError(sceneObject().path() +
                             " (GameEngine): field WinLayer is not set or its object was destroyed");
  SceneObject& win = *WinLayer;
  _bonus = bonus;
  time().setTimeScale(0);
  if (SceneObject* r = rewardObj.get()) r->setActive(price > 0);
  if (Text* t = RewardText.get()) t->text = std::to_string(price) + (bonus ? "+450(bonus)" : "");
  // Kept in a field so that MoveOn can switch the same object back on.
  _CarAudios = scene().find("All Audio Sources");
  if (SceneObject* a = _CarAudios.get()) a->setActive(false);
  win.setActive(true);
  playOnce(1);
  // The list is a described field and may arrive shorter; the writes below need four entries.
  if (_statsf.size() < 4) _statsf.resize(4, 0);
  SceneObject* player = scene().findWithTag("Player");
  if (VehicleController* car = player ? player->getComponent<VehicleController>() : nullptr) {
    _statsf[0] = car->tripTimer;
    // The counter runs in km/h x s; the results show metres.
    _statsf[1] = car->distanceDriven / VehicleController::kDistanceUnitsPerMetre;
    _statsf[2] = car->fuelConsumed;
    _statsf[3] = car->fuelConsumed;
  }
  startRoutine(waitNGo());
  // onFrame does the counting and MoveOn disables the component, so it has to be switched on again
  // for each results screen.
  setEnabled(true);
}

Routine GameEngine::waitNGo() {
  // Real seconds, because a wait in game time would not end while the time scale is 0.
  co_await waitRealSeconds(3);
  if (!_pressing.empty()) _pressing[0] = 1;
}

void GameEngine::onFrame() {
  // Checked before the early return below, so the key also works when no figure is counting.
  if (engine().input().keyDown(kSnowKey))
    if (WeatherEngine* we = _we.get()) we->SwitchToSnow(false);
  bool any = false;
  for (std::size_t i = 0; i < 3 && i < _pressing.size(); ++i) any = any || _pressing[i];
  if (!any) return;
  for (std::size_t i = 0; i < Stats.size(); ++i) {
    if (i >= _pressing.size() || !_pressing[i]) continue;
    Text* label = Stats[i].get();
    float target = i < _statsf.size() ? _statsf[i] : 0;
    // Runs once per figure, on its first counting frame: reveals the row and replaces the sound
    // still playing with the counting clip. The flag is cleared when the figure is done, ready for
    // the next.
    if (!_aucheck) {
      if (Transform* row = label ? label->transform().parent() : nullptr) row->sceneObject().setActive(true);
      _aucheck = true;
      if (AudioSource* as = _as.get()) as->stop();
      playOnce(0);
    }
    // Each count lasts about one real second. With a target of 120 and progress 0.25 the time
    // label reads "00:00:30".
    if (statLerper < 1) {
      statWrite = target * statLerper;
      statLerper += time().unscaledDeltaTime();
      if (label) label->text = formatFigure(i, statWrite, false);
    } else {
      // Writes the exact target, since the last counted value falls short of it.
      if (label) label->text = formatFigure(i, target, true);
      statWrite = 0;
      statLerper = 0;
      _aucheck = false;
      // The loop runs upwards, so the next figure starts within this same frame. After the last
      // entry there is no next one and the counting ends.
      if (i + 1 < _pressing.size()) _pressing[i + 1] = 1;
      _pressing[i] = 0;
    }
  }
}

void GameEngine::MoveOn() {
  setEnabled(false);
  if (SceneObject* w = WinLayer.get()) w->setActive(false);
  if (SceneObject* a = _CarAudios.get()) a->setActive(true);
  for (std::size_t i = 0; i < 3 && i < _statsf.size(); ++i) _statsf[i] = 0;
  time().setTimeScale(1);
  // Only a bonus completion calls the operation, and the flag is cleared even when the component
  // is not found.
  if (_bonus) {
    if (Component* review = findFirstByName(scene(), "pushRaiting")) callOperation(*review, "CallPop");
    _bonus = false;
  }
}

// HumanCarryLicence calls this on every frame its fail condition holds, so it has to bear repeated
// calls. When the audio object is not found, it returns before touching the layers.
void GameEngine::LevelFailed() {
  setEnabled(true);
  SceneObject* audio = scene().find("All Audio Sources");
  if (!audio) return;
  audio->setActive(false);
  if (SceneObject* inCar = scene().find("InCar")) inCar->setActive(false);
  // With the results already showing, the fail layer stays hidden.
  if (!(WinLayer && WinLayer->activeSelf())) {
    need(FailLayer, "FailLayer").setActive(true);
    if (SceneObject* r = Restart.get()) r->setActive(false);
  }
  playOnce(2);
}

void GameEngine::BackToMenu() {
  // Leaving from the results screen must not carry a stopped clock into the garage.
  time().setTimeScale(1);
  openThroughLoading(engine(), scenes::kGarage);
}

void GameEngine::RestartGame() {
  time().setTimeScale(1);
  openThroughLoading(engine(), scene().name());
}

void GameEngine::Quit() { engine().quit(); }

void GameEngine::CameraToggle() {
  if (Component* c = findFirstByName(scene(), "CameraToggle")) callOperation(*c, "ToggleCamera");
}

EmissiveManager* GameEngine::lights() {
  // A failed search leaves the reference empty, so the next button press searches again.
  if (!_em) _em = scene().findFirst<EmissiveManager>();
  return _em.get();
}
void GameEngine::LightToggle() {
  if (EmissiveManager* em = lights()) em->ToggleLights();
}
void GameEngine::PushBrakes() {
  if (EmissiveManager* em = lights()) em->PushBrakes();
}
void GameEngine::ReleaseBrakes() {
  if (EmissiveManager* em = lights()) em->ReleaseBrakes();
}

}  // namespace snow
