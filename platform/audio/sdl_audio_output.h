#pragma once
// The window front end's sound device: SDL's audio output fed from the engine's mixer. SDL
// stays inside the source file.
#include <memory>

#include "platform/audio/audio_mixer.h"

namespace snow {

class Engine;

class SdlAudioOutput : public AudioOutput {
 public:
  /// Opens the default sound device and attaches it to the engine's mixer; without one it
  /// logs why and returns nullptr, and the game plays on in silence.
  static std::unique_ptr<SdlAudioOutput> open(Engine& engine);
  /// Detaches from the mixer and closes the device.
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  int sampleRate() const override;
  int framesWanted(float dt) override;
  void submit(const float* stereo, int frames) override;

  struct Impl;

 private:
  SdlAudioOutput(Engine& engine, std::unique_ptr<Impl> impl);
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace snow
