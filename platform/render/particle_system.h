#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "platform/component_type.h"
#include "platform/render/render_world.h"

namespace snow {

class Camera;

/// Particles (falling snow, exhaust) emitted from a box around its object and drawn as small
/// camera-facing squares. Simulated on the CPU each frame with its own seeded random source, so
/// headless runs repeat and other code's random numbers are left alone.
///
/// A particle flies on its launch path (start, velocity, gravity), so a frame only ages and
/// births particles, and where they are is worked out when something reads it (a drawn frame):
/// a run without a window moves none, and counts the same as one with.
class ParticleSystem : public Component, public ParticleSource {
 public:
  /// Where one is now.
  struct Particle {
    Vec3 position;                ///< world, m
    Vec3 velocity;                ///< m/s
    float age = 0, lifetime = 1;  ///< s
    float size = 0.1f;            ///< m across
  };

  bool playOnAwake = true;
  bool looping = true;
  /// s; a system that does not loop emits for this long.
  float duration = 5;
  /// Whether it emits at all (its emission module's switch).
  bool emissionEnabled = true;
  /// Particles a second.
  float rateOverTime = 10;
  /// s.
  float startLifetime = 5;
  /// m/s along the object's forward, added to `startVelocity` (m/s, world).
  float startSpeed = 0;
  Vec3 startVelocity{0, -1, 0};
  /// m across.
  float startSize = 0.1f;
  Color startColor{1, 1, 1, 1};
  /// m, full size of the box particles start in, around the object.
  Vec3 shapeSize{1, 0, 1};
  /// Emits around the main camera, offset by the object's own position, so weather falls
  /// wherever the player looks on a map far larger than the box.
  bool followCamera = false;
  /// m/s², world.
  Vec3 gravity{0, 0, 0};
  /// m/s of random sideways drift.
  float randomVelocity = 0;
  int maxParticles = 1000;

  void play();
  /// Stops emitting; particles alive go on until their time is up.
  void stop();
  /// Stops and removes every particle.
  void clear();
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emissionEnabled; }
  int particleCount() const { return static_cast<int>(launched_.size() - firstAlive_); }
  /// Those alive, where they are now.
  std::vector<Particle> particles() const;
  /// Advances by `dt` seconds (each frame, by game time).
  void simulate(float dt);

  void onActivate() override;
  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addParticles(*this, sceneOrder()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  void fillParticles(ParticleBatch& batch) const override;
  void onFrame() override;
  static void describe(ClassBuilder<ParticleSystem>& b);

 private:
  struct Launch {
    Vec3 position, velocity;
    /// s of this system's clock.
    double born = 0, dies = 0;
    float size = 0.1f;
  };
  void emit(const Camera* followed);
  Particle now(const Launch& l) const;
  bool playing_ = false;
  float elapsed_ = 0, owed_ = 0;
  /// s it has simulated.
  double clock_ = 0;
  /// By the time each dies, so the dead are always at the front (up to firstAlive_).
  std::vector<Launch> launched_;
  std::size_t firstAlive_ = 0;
  std::minstd_rand random_{12345};
  RenderHandle drawn_ = 0;
};

}  // namespace snow
