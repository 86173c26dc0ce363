/*
 * Emits, ages and drops particles, keeping only launch data and working out positions when they
 * are read. Each simulate call advances the clock, retires the dead, then emits what the rate
 * owes. The launch list stays sorted by time of death, with firstAlive_ marking where the living
 * begin, and every reader starts from that index.
 */
#include "platform/render/particle_system.h"

#include <cmath>

#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace snow {

ParticleSystem::Particle ParticleSystem::now(const Launch& l) const {
  // Subtracted in double before narrowing, so ages stay exact enough after a long run.
  const auto age = static_cast<float>(clock_ - l.born);
  const Vec3 g = gravity.isFinite() ? gravity : Vec3{};
  Particle p;
  // Closed form, so no step error builds up: at gravity -10, launch speed -1 and age 2, the height
  // changes by -2 - 20 = -22. Gravity is read now, not at launch, so changing it also shifts
  // particles already in flight.
  p.position = l.position + l.velocity * age + g * (0.5f * age * age);
  p.velocity = l.velocity + g * age;
  p.age = age;
  p.lifetime = static_cast<float>(l.dies - l.born);
  p.size = l.size;
  return p;
}

std::vector<ParticleSystem::Particle> ParticleSystem::particles() const {
  std::vector<Particle> out;
  out.reserve(launched_.size() - firstAlive_);
  for (std::size_t i = firstAlive_; i < launched_.size(); ++i) out.push_back(now(launched_[i]));
  return out;
}

void ParticleSystem::fillParticles(ParticleBatch& batch) const {
  batch.color = startColor;
  const std::size_t n = launched_.size() - firstAlive_;
  batch.positions.reserve(n);
  batch.sizes.reserve(n);
  for (std::size_t i = firstAlive_; i < launched_.size(); ++i) {
    batch.positions.push_back(now(launched_[i]).position);
    batch.sizes.push_back(launched_[i].size);
  }
}

void ParticleSystem::describe(ClassBuilder<ParticleSystem>& b) {
  b.field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("looping", &ParticleSystem::looping)
      .field("duration", &ParticleSystem::duration)
      .field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .field("rateOverTime", &ParticleSystem::rateOverTime)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("startVelocity", &ParticleSystem::startVelocity)
      .field("startSize", &ParticleSystem::startSize)
      .field("startColor", &ParticleSystem::startColor)
      .field("shapeSize", &ParticleSystem::shapeSize)
      .field("followCamera", &ParticleSystem::followCamera)
      .field("gravity", &ParticleSystem::gravity)
      .field("randomVelocity", &ParticleSystem::randomVelocity)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .operation("Play", &ParticleSystem::play)
      .operation("Stop", &ParticleSystem::stop)
      .operation("Clear", &ParticleSystem::clear)
      .value("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); })
      .value("isEmitting", [](const ParticleSystem& p) { return p.isEmitting(); })
      .value("particleCount", [](const ParticleSystem& p) { return p.particleCount(); });
}

void ParticleSystem::onActivate() {
  if (playOnAwake && !playing_) play();
}

void ParticleSystem::onFrame() { simulate(time().deltaTime()); }

void ParticleSystem::play() {
  playing_ = true;
  elapsed_ = 0;
}

void ParticleSystem::stop() {
  playing_ = false;
  // Drops the unpaid fraction, so a later play starts counting from nothing.
  owed_ = 0;
}

void ParticleSystem::clear() {
  stop();
  launched_.clear();
  firstAlive_ = 0;
}

void ParticleSystem::emit(const Camera* followed) {
  std::uniform_real_distribution<float> unit(-0.5f, 0.5f);
  // Braced values are evaluated left to right, which fixes the order of the random draws and lets
  // runs repeat.
  Vec3 local{unit(random_) * shapeSize.x, unit(random_) * shapeSize.y, unit(random_) * shapeSize.z};
  Launch l;
  l.position = transform().transformPoint(local);
  // Here the object's position is an offset from the camera, and its rotation and scale do not
  // turn or stretch the box.
  if (followed) l.position = followed->transform().position() + transform().position() + local;
  // Doubling the half-unit range gives drift up to randomVelocity either way along x and z.
  Vec3 drift{unit(random_) * 2 * randomVelocity, 0, unit(random_) * 2 * randomVelocity};
  l.velocity = transform().forward() * startSpeed + startVelocity + drift;
  l.born = clock_;
  l.dies = clock_ + std::max(startLifetime, 0.01f);
  l.size = startSize;
  if (!l.position.isFinite() || !l.velocity.isFinite()) return;
  // Nearly always the last to die: a changed lifetime is the only reason to look further in.
  auto at = launched_.end();
  while (at != launched_.begin() + static_cast<std::ptrdiff_t>(firstAlive_) && (at - 1)->dies > l.dies) --at;
  // Goes in behind launches that die at the same time or sooner: with deaths at 6 and 9, one at 7
  // lands between them. simulate relies on this order to stop at the first living one.
  launched_.insert(at, l);
}

void ParticleSystem::simulate(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  clock_ += dt;
  while (firstAlive_ < launched_.size() && launched_[firstAlive_].dies <= clock_) ++firstAlive_;
  // Erasing waits until at least half the list is dead, so no erase moves more launches than it
  // removes. Of 10 launches, 4 dead stay and 5 are erased.
  if (firstAlive_ > 0 && firstAlive_ * 2 >= launched_.size()) {
    launched_.erase(launched_.begin(), launched_.begin() + static_cast<std::ptrdiff_t>(firstAlive_));
    firstAlive_ = 0;
  }
  // Comes after the ageing above, so particles still die once emission has stopped. The duration
  // does not run down while emission is off.
  if (!isEmitting()) return;
  elapsed_ += dt;
  if (!looping && elapsed_ > duration) {
    stop();
    return;
  }
  float rate = std::isfinite(rateOverTime) ? std::max(rateOverTime, 0.0f) : 0.0f;
  // Fractions carry over between frames: 10 a second at 0.016 s owes 0.16 a frame, so the first
  // particle comes on the seventh.
  owed_ += rate * dt;
  if (owed_ < 1) return;
  const Camera* followed = followCamera ? Camera::main(scene()) : nullptr;
  // A long frame or a huge rate emits at most the cap, never an endless loop.
  int cap = std::clamp(maxParticles, 0, 100000);
  while (owed_ >= 1) {
    owed_ -= 1;
    if (particleCount() >= cap) {
      // Forgets the debt at the cap, so freed room is not filled by a burst of overdue particles.
      owed_ = 0;
      break;
    }
    emit(followed);
  }
}

}  // namespace snow
