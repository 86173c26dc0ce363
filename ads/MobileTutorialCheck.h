#pragma once
#include "platform/component_type.h"

namespace snow {

class VideoPlayer;

/// The tutorial video: the banner inviting the player to it until it is marked watched, and
/// the panel that plays it.
class MobileTutorialCheck : public Component {
 public:
  /// The invitation banner.
  Ref<SceneObject> _bandTuto;
  /// Declared; nothing reads it.
  Ref<SceneObject> _IconTuto;
  /// The streaming video player; its parent object is the video panel.
  Ref<VideoPlayer> _videoPlayer;

  /// The watch button: opens the panel and plays the video, or stops it and closes the panel.
  void Play();
  void closeBand();
  /// Stores the watched mark.
  void WatchedOnce();

  void onActivate() override;
  void onDeactivate() override;
  static void describe(ClassBuilder<MobileTutorialCheck>& b);

  /// The tutorial video's web address (a setting).
  static constexpr const char* kVideoUrl = "https://video.snowhaul.example/watch/how-to-drive";

 private:
  SceneObject* panel() const;
};

}  // namespace snow
