#pragma once
// A local stand-in for a streaming web-video player: asked to play a web address, it plays its
// own clip (content shipped with the game) and never touches the network. It draws the clip in
// its rectangle and keeps its panel's controls current: the title label, the progress bar
// (a slider whose press or drag seeks) and the play/pause picture.
#include <string>

#include "platform/component_type.h"
#include "platform/ui/graphic.h"

namespace snow {

class Image;
class Slider;
class Sprite;
class Text;
class VideoClip;

class VideoPlayer : public Graphic {
 public:
  /// What plays, whatever the address.
  Ref<VideoClip> clip;
  Ref<Text> titleLabel;
  /// 0 to 1; its changes seek (bind its onValueChanged to Seek).
  Ref<Slider> progressBar;
  /// Shows `playSprite` while paused, `pauseSprite` otherwise (checked every physics step).
  Ref<Image> playPauseIcon;
  Ref<Sprite> playSprite, pauseSprite;
  /// The video's page, which the logo opens in the browser.
  std::string pageUrl;

  /// Starts the video of `url` from its beginning.
  void play(const std::string& url);
  void stop();
  void pause() { paused_ = playing_; }
  void resume();
  void togglePause();
  /// Seeks to a share of the length (0 to 1).
  void seek(float fraction);
  /// The video's title ("" when nothing plays).
  std::string title() const;
  /// Stopped counts as paused: the play picture shows.
  bool isPaused() const { return !playing_ || paused_; }
  bool isPlaying() const { return playing_; }
  /// s into the video.
  float time() const { return time_; }
  float length() const;
  const std::string& url() const { return url_; }
  /// Puts the title on `titleLabel`.
  void showTitle();
  /// Opens `pageUrl` in the system browser (refused unless http or https).
  void openPage();

  void onFrame() override;
  void onPhysicsStep() override;
  void addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const override;
  static void describe(ClassBuilder<VideoPlayer>& b);

 private:
  std::string url_;
  bool playing_ = false, paused_ = false;
  float time_ = 0;
};

}  // namespace snow
