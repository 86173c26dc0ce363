/*
 * Shows a tutorial video and a banner inviting the player to it. Activation shows the banner while
 * the watched mark is absent from the preferences, and Play opens or closes the panel around the
 * player. Play does not write the mark, so the banner returns at the next activation unless
 * WatchedOnce has run.
 */
#include "ads/MobileTutorialCheck.h"

#include "core/prefs_store.h"
#include "platform/scene_object.h"
#include "platform/transform.h"
#include "platform/video/video_player.h"

namespace snow {

void MobileTutorialCheck::describe(ClassBuilder<MobileTutorialCheck>& b) {
  b.field("_bandTuto", &MobileTutorialCheck::_bandTuto)
      .field("_IconTuto", &MobileTutorialCheck::_IconTuto)
      .field("_videoPlayer", &MobileTutorialCheck::_videoPlayer, rule::required())
      .operation("Play", &MobileTutorialCheck::Play)
      .operation("closeBand", &MobileTutorialCheck::closeBand)
      .operation("WatchedOnce", &MobileTutorialCheck::WatchedOnce);
}

// Found through the player's parent, so moving the player changes which object is shown and
// hidden; null without a player or a parent.
SceneObject* MobileTutorialCheck::panel() const {
  VideoPlayer* v = _videoPlayer.get();
  Transform* parent = v ? v->sceneObject().transform().parent() : nullptr;
  return parent ? &parent->sceneObject() : nullptr;
}

void MobileTutorialCheck::onActivate() {
  if (SceneObject* band = _bandTuto.get()) band->setActive(!keys::VideoWatched.exists(prefs()));
}

void MobileTutorialCheck::onDeactivate() {
  if (VideoPlayer* v = _videoPlayer.get()) v->stop();
  if (SceneObject* p = panel()) p->setActive(false);
}

void MobileTutorialCheck::Play() {
  SceneObject* p = panel();
  VideoPlayer* v = _videoPlayer.get();
  if (!p || !v) return;
  if (p->activeSelf()) {
    v->stop();
    p->setActive(false);
    return;
  }
  // The player sits under the panel, so the panel is activated before play is asked of it.
  p->setActive(true);
  v->play(kVideoUrl);
  closeBand();
}

void MobileTutorialCheck::closeBand() {
  if (SceneObject* band = _bandTuto.get()) band->setActive(false);
}

void MobileTutorialCheck::WatchedOnce() { keys::VideoWatched.set(prefs(), 1); }

}  // namespace snow
