/*
 * Plays sound through an SDL device fed from a ring of interleaved stereo floats. framesWanted
 * tells how many frames to mix and submit queues them, while SDL's audio thread drains the ring
 * through Impl::pull. Both sides share the ring, its head and its size under one mutex. open
 * readies the ring before it attaches to the mixer and starts the device; the destructor detaches
 * before it closes.
 */
#include "platform/audio/sdl_audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace snow {

namespace {
// s of sound kept queued ahead of the device: enough to ride out a slow frame, little enough
// that a gear clunk still sounds with the press.
constexpr float kMinAhead = 0.06f, kMaxAhead = 0.25f, kFramesAhead = 3;
}  // namespace

struct SdlAudioOutput::Impl {
  SDL_AudioDeviceID device = 0;
  int rate = 44100;
  std::mutex mutex;
  std::vector<float> ring;         // interleaved stereo
  std::size_t head = 0, size = 0;  // in floats
  float smoothedDt = 1.0f / 60;

  // Runs on SDL's audio thread. len counts bytes: 8192 bytes are 2048 floats, or 1024 stereo
  // frames.
  static void pull(void* self, Uint8* stream, int len) {
    auto& d = *static_cast<Impl*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    std::size_t want = static_cast<std::size_t>(len) / sizeof(float);
    std::lock_guard lock(d.mutex);
    std::size_t take = std::min(want, d.size);
    for (std::size_t i = 0; i < take; ++i) out[i] = d.ring[(d.head + i) % d.ring.size()];
    d.head = (d.head + take) % d.ring.size();
    d.size -= take;
    // Starved (a long frame): silence rather than stale sound.
    std::fill(out + take, out + want, 0.0f);
  }
};

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(Engine& engine) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine.log().info(std::string("audio: no sound system (") + SDL_GetError() + "); playing silent");
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  SDL_AudioSpec want{}, have{};
  want.freq = AudioMixer::kHeadlessRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Impl::pull;
  want.userdata = impl.get();
  // Only the frequency may differ from what was asked, so pull can rely on stereo floats; the rate
  // actually granted comes back in have.
  impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (impl->device == 0) {
    engine.log().info(std::string("audio: no sound device (") + SDL_GetError() + "); playing silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  impl->rate = have.freq > 0 ? have.freq : want.freq;
  impl->ring.assign(static_cast<std::size_t>(impl->rate * 2) * 2, 0.0f);  // two seconds
  const char* driver = SDL_GetCurrentAudioDriver();
  engine.log().info("audio: " + std::string(driver ? driver : "?") + ", " + std::to_string(impl->rate) + " Hz stereo");
  auto out = std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(engine, std::move(impl)));
  AudioMixer::of(engine).setOutput(out.get());
  // SDL opens a device paused, so the first pull comes after this line, when the ring already has
  // the size that pull divides by.
  SDL_PauseAudioDevice(out->impl_->device, 0);
  return out;
}

SdlAudioOutput::SdlAudioOutput(Engine& engine, std::unique_ptr<Impl> impl) : engine_(engine), impl_(std::move(impl)) {}

SdlAudioOutput::~SdlAudioOutput() {
  if (auto* m = engine_.services().find<AudioMixer>(); m && m->output() == this) m->setOutput(nullptr);
  // Closing ends the callbacks before impl_, their userdata, is freed with the members.
  SDL_CloseAudioDevice(impl_->device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioOutput::sampleRate() const { return impl_->rate; }

int SdlAudioOutput::framesWanted(float dt) {
  Impl& d = *impl_;
  if (std::isfinite(dt) && dt > 0) d.smoothedDt += (std::min(dt, kMaxAhead) - d.smoothedDt) * 0.1f;
  // At a steady 60 frames a second, three frames last 0.05 s, raised to 0.06 s: about 2646 sound
  // frames at 44100 Hz. With 1000 queued, about 1646 are wanted.
  float ahead = std::clamp(kFramesAhead * d.smoothedDt, kMinAhead, kMaxAhead);
  std::size_t queued;
  {
    std::lock_guard lock(d.mutex);
    queued = d.size / 2;
  }
  auto target = static_cast<std::size_t>(ahead * static_cast<float>(d.rate));
  return target > queued ? static_cast<int>(target - queued) : 0;
}

void SdlAudioOutput::submit(const float* stereo, int frames) {
  Impl& d = *impl_;
  std::lock_guard lock(d.mutex);
  std::size_t n = static_cast<std::size_t>(std::max(0, frames)) * 2;
  std::size_t cap = d.ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    // n and cap are both even, so whole stereo frames are dropped and left and right keep their
    // places.
    if (d.size == cap) {  // full: the oldest goes
      d.head = (d.head + 1) % cap;
      --d.size;
    }
    d.ring[(d.head + d.size) % cap] = stereo[i];
    ++d.size;
  }
}

}  // namespace snow
