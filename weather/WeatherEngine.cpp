#include "weather/WeatherEngine.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/render/render_environment.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "weather/SnowOnCar.h"

namespace snow {

namespace {
Color blend(Color a, Color b, float f) {
  f = std::clamp(f, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}
float blend(float a, float b, float f) { return a + (b - a) * std::clamp(f, 0.0f, 1.0f); }
void play(const Ref<ParticleSystem>& p) {
  if (ParticleSystem* s = p.get()) s->play();
}
void stop(const Ref<ParticleSystem>& p) {
  if (ParticleSystem* s = p.get()) s->stop();
}
SceneObject* firstChild(const Ref<ParticleSystem>& p) {
  ParticleSystem* s = p.get();
  return s && s->transform().childCount() > 0 ? &s->transform().child(0)->sceneObject() : nullptr;
}
constexpr const char* kTint = "_Tint";
}  // namespace

// --- ProbeWaker ----------------------------------------------------------------------------

void ProbeWaker::describe(ClassBuilder<ProbeWaker>& b) {
  b.field("_probe", &ProbeWaker::_probe)
      .field("_lerper", &ProbeWaker::_lerper)
      .field("sleep", &ProbeWaker::sleep)
      .operation("WakeMe", &ProbeWaker::WakeMe)
      .operation("SleepMe", &ProbeWaker::SleepMe);
}

void ProbeWaker::onFirstFrame() { _probe = getComponent<ReflectionProbe>(); }

void ProbeWaker::WakeMe() {
  sleep = false;
  _lerper = 0;
  setEnabled(true);
}

void ProbeWaker::SleepMe() {
  sleep = true;
  _lerper = 1;
  setEnabled(true);
}

void ProbeWaker::onFrame() {
  float dt = time().deltaTime();
  if (sleep) {
    if (_lerper > 0) _lerper -= dt;
    else {
      _lerper = 0;
      setEnabled(false);
    }
  } else {
    if (_lerper < 1) _lerper += dt;
    else {
      _lerper = 1;
      setEnabled(false);
    }
  }
  if (ReflectionProbe* p = _probe.get()) p->intensity = std::clamp(_lerper, 0.0f, 1.0f);
}

// --- WeatherEngine -------------------------------------------------------------------------

void WeatherEngine::describe(ClassBuilder<WeatherEngine>& b) {
  b.field("SkyBox", &WeatherEngine::SkyBox)
      .field("GlobalFog", &WeatherEngine::GlobalFog)
      .field("SlowSnow", &WeatherEngine::SlowSnow)
      .field("HeavySnow", &WeatherEngine::HeavySnow)
      .field("HStorm", &WeatherEngine::HStorm)
      .field("LStorm", &WeatherEngine::LStorm)
      .field("Sun", &WeatherEngine::Sun)
      .field("Speed", &WeatherEngine::Speed, rule::minimum(0))
      .field("MaxCamRange", &WeatherEngine::MaxCamRange, rule::minimum(0))
      .field("_probe", &WeatherEngine::_probe)
      .field("ClearSky", &WeatherEngine::ClearSky)
      .field("SnowSky", &WeatherEngine::SnowSky)
      .field("ClearFog", &WeatherEngine::ClearFog)
      .field("SnowFog", &WeatherEngine::SnowFog)
      .field("ClearSun", &WeatherEngine::ClearSun)
      .field("SnowSun", &WeatherEngine::SnowSun)
      .field("ClearFogDensity", &WeatherEngine::ClearFogDensity, rule::minimum(0))
      .field("SnowFogDensity", &WeatherEngine::SnowFogDensity, rule::minimum(0))
      .field("ClearGlobalFogDensity", &WeatherEngine::ClearGlobalFogDensity)
      .field("SnowGlobalFogDensity", &WeatherEngine::SnowGlobalFogDensity)
      .field("ClearShadowStreght", &WeatherEngine::ClearShadowStreght, rule::range(0, 1))
      .field("SnowShadowStreght", &WeatherEngine::SnowShadowStreght, rule::range(0, 1))
      .field("_Lerper", &WeatherEngine::_Lerper)
      .field("_snowing", &WeatherEngine::_snowing)
      .field("_heavy", &WeatherEngine::_heavy)
      .field("_scar", &WeatherEngine::_scar)
      .operation("SwitchToSnow", &WeatherEngine::SwitchToSnow)
      .operation("SwichToClear", &WeatherEngine::SwichToClear)
      .operation("StartWithSnow", &WeatherEngine::StartWithSnow)
      .operation("StartWithClear", &WeatherEngine::StartWithClear)
      .operation("wakeScafs", &WeatherEngine::wakeScafs);
}

void WeatherEngine::onFirstFrame() {
  _scar.clear();
  for (SnowOnCar* s : scene().findAll<SnowOnCar>()) _scar.emplace_back(s);
}

void WeatherEngine::probeMessage(bool wake) {
  ReflectionProbe* p = _probe.get();
  if (!p) return;
  for (ProbeWaker* w : p->sceneObject().getComponents<ProbeWaker>()) wake ? w->WakeMe() : w->SleepMe();
}

void WeatherEngine::startCover() {
  // The cover manager comes with the vehicles' snow; without one there is no cover to start.
  for (const auto& o : scene().objects()) {
    if (o->isDestroyed() || !o->activeInHierarchy()) continue;
    if (Component* m = o->findComponent("SnowSplashManage")) {
      if (const OperationInfo* op = m->type().operation("startSnow")) op->call(*m, {});
      return;
    }
  }
}

void WeatherEngine::setFarClip(float m) {
  if (Camera* c = Camera::main(scene())) c->farClip = m;
}

void WeatherEngine::playSnowfall() {
  if (_heavy) {
    play(HeavySnow);
    play(HStorm);
  } else {
    play(SlowSnow);
    play(LStorm);
  }
}

void WeatherEngine::stopSnowfall() {
  stop(HeavySnow);
  stop(HStorm);
  stop(SlowSnow);
  stop(LStorm);
}

void WeatherEngine::SwitchToSnow(bool heavy) {
  startCover();
  _heavy = heavy;
  probeMessage(false);
  if (HeightFog* f = GlobalFog.get()) f->updateMode = HeightFog::UpdateMode::Realtime;
  _Lerper = 0;
  _snowing = true;
  setEnabled(true);
}

void WeatherEngine::SwichToClear() {
  stopSnowfall();
  if (SceneObject* storm = firstChild(HStorm)) storm->setActive(false);
  probeMessage(false);
  setFarClip(kClearCamRange);
  if (HeightFog* f = GlobalFog.get()) f->updateMode = HeightFog::UpdateMode::Realtime;
  _Lerper = 1;
  _snowing = false;
  setEnabled(true);
}

void WeatherEngine::setLook(bool snowLook) {
  if (Material* sky = SkyBox.get()) sky->setColor(kTint, snowLook ? SnowSky : ClearSky);
  if (RenderEnvironment* env = scene().findFirst<RenderEnvironment>()) {
    env->fogColor = snowLook ? SnowFog : ClearFog;
    env->fogDensity = snowLook ? SnowFogDensity : ClearFogDensity;
  }
  if (Light* sun = Sun.get()) sun->color = snowLook ? SnowSun : ClearSun;
  if (HeightFog* f = GlobalFog.get()) f->intensity = snowLook ? SnowGlobalFogDensity : ClearGlobalFogDensity;
}

void WeatherEngine::StartWithSnow(bool heavy) {
  startCover();
  _heavy = heavy;
  playSnowfall();
  wakeScafs();
  setLook(true);
  _snowing = true;
  _Lerper = 1;
}

void WeatherEngine::StartWithClear() {
  setLook(false);
  stopSnowfall();
  _snowing = false;
  _Lerper = 0;
}

void WeatherEngine::wakeScafs() {
  for (const auto& s : _scar)
    if (SnowOnCar* c = s.get()) {
      c->Snow = true;
      c->setEnabled(true);
    }
}

void WeatherEngine::apply(float t) {
  if (Material* sky = SkyBox.get()) sky->setColor(kTint, blend(ClearSky, SnowSky, 2 * t));
  if (RenderEnvironment* env = scene().findFirst<RenderEnvironment>()) {
    env->fogColor = blend(ClearFog, SnowFog, 4 * t);
    env->fogDensity = blend(ClearFogDensity, _heavy ? kHeavyFogFactor * SnowFogDensity : SnowFogDensity, t);
  }
  if (Light* sun = Sun.get()) {
    sun->color = blend(ClearSun, SnowSun, t);
    sun->shadowStrength = blend(ClearShadowStreght, SnowShadowStreght, t);
  }
  if (HeightFog* f = GlobalFog.get()) f->intensity = blend(ClearGlobalFogDensity, SnowGlobalFogDensity, t);
}

void WeatherEngine::onFrame() {
  float step = time().deltaTime() * Speed;
  auto settle = [&] {
    setEnabled(false);
    if (HeightFog* f = GlobalFog.get()) f->updateMode = HeightFog::UpdateMode::OnLoad;
  };
  if (_snowing) {
    if (_Lerper <= 1) {
      _Lerper += step;
      if (ReflectionProbe* p = _probe.get()) p->intensity = std::clamp(1 - _Lerper, 0.0f, 1.0f);
    } else {
      settle();
      setFarClip(MaxCamRange);
      if (ReflectionProbe* p = _probe.get()) p->renderProbe();
      probeMessage(true);
      playSnowfall();
      if (_heavy)
        if (SceneObject* storm = firstChild(HStorm)) storm->setActive(true);
      wakeScafs();
    }
  } else {
    if (_Lerper >= 0) {
      _Lerper -= step;
    } else {
      settle();
      if (ReflectionProbe* p = _probe.get()) p->renderProbe();
      probeMessage(true);
    }
  }
  apply(_Lerper);
}

}  // namespace snow
