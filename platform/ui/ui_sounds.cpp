/*
 * Plays interface sounds as one-shots on the AudioSource of the component's own object, and finds
 * the component that serves a given object.
 */
#include "platform/ui/ui_sounds.h"

#include "platform/audio/audio_source.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

namespace snow {

void UiSounds::describe(ClassBuilder<UiSounds>& b) {
  b.field("tap", &UiSounds::tap)
      .field("confirm", &UiSounds::confirm)
      .field("refuse", &UiSounds::refuse)
      .field("volume", &UiSounds::volume)
      .operation("Tap", &UiSounds::Tap)
      .operation("Confirm", &UiSounds::Confirm)
      .operation("Refuse", &UiSounds::Refuse);
}

// Walks up from the object itself; an inactive or disabled UiSounds is passed over, so one further
// up can answer.
UiSounds* UiSounds::above(const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (auto* s = t->sceneObject().getComponent<UiSounds>(); s && s->isActiveAndEnabled()) return s;
  return nullptr;
}

// A missing clip, or no AudioSource on this object, means silence.
void UiSounds::play(const Ref<AudioClip>& clip) {
  if (!clip || !isActiveAndEnabled()) return;
  if (AudioSource* source = sceneObject().getComponent<AudioSource>()) source->playOneShot(clip, volume);
}

}  // namespace snow
