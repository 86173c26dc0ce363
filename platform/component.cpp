/*
 * Connects a component to its scene object and, through that object's scene, to the engine's
 * services. The accessors follow the owner pointer unchecked, so they need an owner to be set.
 * Delayed calls and routines go to the engine's scheduler together with the component, which is
 * how they are found again for cancelling.
 */
#include "platform/component.h"

#include "platform/component_type.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace snow {

Component::~Component() = default;

const std::vector<std::unique_ptr<Component>>& Component::siblings() const { return owner_->components(); }

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Engine& Component::engine() const { return owner_->scene().engine(); }
Time& Component::time() const { return engine().time(); }
PrefsStore& Component::prefs() const { return engine().prefs(); }
Log& Component::log() const { return engine().log(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->activeInHierarchy(); }

// The flag is stored before the scene is told, so the scene sees the new state. A component not
// yet created, or on an inactive object, only keeps the flag and reports the change; no activation
// or deactivation runs.
void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->scene().componentChanged(*this);
  if (!owner_ || !owner_->live_ || !owner_->activeInHierarchy() || !created_ || destroyed_) return;
  if (enabled) owner_->scene().activateComponent(*this);
  else owner_->scene().deactivateComponent(*this);
}

void Component::scheduleCall(std::function<void()> fn, float seconds) {
  engine().scheduler().addDelayedCall(*this, std::move(fn), seconds);
}

void Component::cancelInvokes() { engine().scheduler().cancelDelayedCalls(*this); }

void Component::startRoutine(Routine routine) {
  // Like a routine of an inactive object, one started there never runs.
  if (!owner_->activeInHierarchy()) return;
  engine().scheduler().start(*this, std::move(routine));
}

void Component::stopAllRoutines() { engine().scheduler().stopRoutines(*this); }

}  // namespace snow
