/*
 * Runs a small playback state machine over a local clip: two flags and a position in seconds,
 * which play, stop, pause and seek change. The frame step advances the position and moves the
 * progress bar, the physics step picks the button picture, and drawing only reads the state,
 * asking the clip for each shape's rectangle at the current position.
 */
#include "platform/video/video_player.h"

#include <algorithm>

#include "platform/browser.h"
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_geometry.h"
#include "platform/video/video_clip.h"

namespace snow {

void VideoPlayer::describe(ClassBuilder<VideoPlayer>& b) {
  describeGraphic(b);
  b.field("clip", &VideoPlayer::clip, rule::required())
      .field("titleLabel", &VideoPlayer::titleLabel)
      .field("progressBar", &VideoPlayer::progressBar)
      .field("playPauseIcon", &VideoPlayer::playPauseIcon)
      .field("playSprite", &VideoPlayer::playSprite)
      .field("pauseSprite", &VideoPlayer::pauseSprite)
      .field("pageUrl", &VideoPlayer::pageUrl)
      .value("url", [](const VideoPlayer& v) { return v.url_; })
      .value("playing", [](const VideoPlayer& v) { return v.playing_; })
      .value("paused", [](const VideoPlayer& v) { return v.isPaused(); })
      .value("time", [](const VideoPlayer& v) { return v.time_; })
      .operation("Stop", &VideoPlayer::stop)
      .operation("TogglePause", &VideoPlayer::togglePause)
      .operation("Seek", &VideoPlayer::seek)
      .operation("ShowTitle", &VideoPlayer::showTitle)
      .operation("OpenPage", &VideoPlayer::openPage);
}

// Without a clip this is 0, so a video that is playing pauses itself on its next frame.
float VideoPlayer::length() const {
  const VideoClip* c = clip.get();
  return c ? c->length : 0;
}

void VideoPlayer::play(const std::string& url) {
  url_ = url;
  playing_ = true;
  paused_ = false;
  time_ = 0;
  const VideoClip* c = clip.get();
  log().info("video: " + url + " plays from the local clip " + (c ? "\"" + c->name() + "\"" : "(none)"));
}

void VideoPlayer::stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

// A stopped video stays stopped, since only play sets the playing flag; a toggle after stop
// therefore changes nothing.
void VideoPlayer::resume() {
  if (!playing_) return;
  // At its end it starts again, as a player's play button does.
  if (time_ >= length()) time_ = 0;
  paused_ = false;
}

void VideoPlayer::togglePause() {
  if (isPaused()) resume();
  else pause();
}

void VideoPlayer::seek(float fraction) {
  if (!playing_) return;
  time_ = clamp01(fraction) * length();
}

std::string VideoPlayer::title() const {
  const VideoClip* c = clip.get();
  return playing_ && c ? c->title : "";
}

// The label is written only on this call, so a later play or stop leaves the old text until it is
// called again.
void VideoPlayer::showTitle() {
  if (Text* t = titleLabel.get()) t->text = title();
}

void VideoPlayer::openPage() { Browser::of(engine()).open(pageUrl); }

void VideoPlayer::onFrame() {
  if (playing_ && !paused_) {
    // Real time: a video plays on while game time stands still.
    time_ += engine().time().unscaledDeltaTime();
    // Held exactly at the length, so the bar reads 1 and shapes whose last key is at the end stay
    // on screen.
    if (time_ >= length()) {
      time_ = length();
      paused_ = true;
    }
  }
  // Runs while paused or stopped as well, which is how stop brings the bar back to 0. Notifying
  // here would send the player's own position back as a seek when the slider is bound to Seek.
  if (Slider* s = progressBar.get()) s->setValueWithoutNotify(length() > 0 ? time_ / length() : 0);
}

void VideoPlayer::onPhysicsStep() {
  Image* icon = playPauseIcon.get();
  if (!icon) return;
  Sprite* want = isPaused() ? playSprite.get() : pauseSprite.get();
  if (icon->sprite.get() != want) icon->sprite = want;
}

void VideoPlayer::addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const {
  const VideoClip* c = clip.get();
  Color bg = shownColor();
  if (c && playing_) bg = c->background;
  place.quad(UiPlacement::wholeRect(), bg, true, out);
  // The background is already drawn by now; a size of zero would divide by zero below.
  if (!c || !playing_ || c->size.x <= 0 || c->size.y <= 0) return;
  for (const VideoShape& s : c->shapes) {
    Vec2 mn, mx;
    if (!VideoClip::shapeAt(s, time_, mn, mx)) continue;
    // Turns centred clip units into shares of the rectangle: at width 320, x = -80 gives 0.5 -
    // 0.25 = 0.25. Clamping cuts off whatever reaches past the edge.
    Vec2 a{clamp01(0.5f + mn.x / c->size.x), clamp01(0.5f + mn.y / c->size.y)};
    Vec2 b{clamp01(0.5f + mx.x / c->size.x), clamp01(0.5f + mx.y / c->size.y)};
    // Two triangles sharing the diagonal from a to b.
    place.quad({{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, a.y}, {b.x, b.y}, {a.x, b.y}}, s.color, false, out);
  }
}

}  // namespace snow
