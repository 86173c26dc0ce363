#include "platform/render/particle_system.h"

#include <cmath>

#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace snow {

void ParticleSystem::fillParticles(ParticleBatch& batch) const {
  batch.color = startColor;
  batch.positions.reserve(particles_.size());
  batch.sizes.reserve(particles_.size());
  for (const Particle& q : particles_) {
    batch.positions.push_back(q.position);
    batch.sizes.push_back(q.size);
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
  owed_ = 0;
}

void ParticleSystem::clear() {
  stop();
  particles_.clear();
}

void ParticleSystem::emit() {
  std::uniform_real_distribution<float> unit(-0.5f, 0.5f);
  Vec3 local{unit(random_) * shapeSize.x, unit(random_) * shapeSize.y, unit(random_) * shapeSize.z};
  Particle p;
  p.position = transform().transformPoint(local);
  if (followCamera) {
    if (const Camera* cam = Camera::main(scene()))
      p.position = cam->transform().position() + transform().position() + local;
  }
  Vec3 drift{unit(random_) * 2 * randomVelocity, 0, unit(random_) * 2 * randomVelocity};
  p.velocity = transform().forward() * startSpeed + startVelocity + drift;
  p.lifetime = std::max(startLifetime, 0.01f);
  p.size = startSize;
  if (!p.position.isFinite() || !p.velocity.isFinite()) return;
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  std::erase_if(particles_, [dt](Particle& p) {
    p.age += dt;
    return p.age >= p.lifetime;
  });
  Vec3 g = gravity.isFinite() ? gravity : Vec3{};
  for (Particle& p : particles_) {
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  if (!isEmitting()) return;
  elapsed_ += dt;
  if (!looping && elapsed_ > duration) {
    stop();
    return;
  }
  float rate = std::isfinite(rateOverTime) ? std::max(rateOverTime, 0.0f) : 0.0f;
  owed_ += rate * dt;
  // A long frame or a huge rate emits at most the cap, never an endless loop.
  int cap = std::clamp(maxParticles, 0, 100000);
  while (owed_ >= 1) {
    owed_ -= 1;
    if (static_cast<int>(particles_.size()) >= cap) {
      owed_ = 0;
      break;
    }
    emit();
  }
}

}  // namespace snow
