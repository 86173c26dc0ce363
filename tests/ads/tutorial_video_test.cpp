// The tutorial video: the banner and panel, the local video player's controls, and the browser
// opener that hands on only web addresses.
#include <gtest/gtest.h>

#include "ads/MobileTutorialCheck.h"
#include "platform/asset.h"
#include "platform/browser.h"
#include "platform/ui/graphics.h"
#include "platform/ui/slider.h"
#include "platform/video/video_clip.h"
#include "platform/video/video_player.h"
#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

// Builds the tutorial screen and a video panel side by side under one canvas. As the panel is not
// a child of the screen, hiding the screen does not hide it; the component has to do that itself.
class TutorialVideoTest : public MissionFixture {
 protected:
  void prepare() override {
    // The launcher is replaced by a recorder that claims success, so no browser starts and the
    // tests can inspect the exact arguments.
    engine->services().add<Browser>(*engine, [this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
  }
  void SetUp() override {
    MissionFixture::SetUp();
    VideoClip& clip = engine->assets().add<VideoClip>("Clip");
    clip.title = "How to drive";
    // A length of 10 s makes the bar easy to read: 0.2 stands for 2 s and 0.75 for 7.5 s.
    clip.length = 10;
    play = &engine->assets().add<Sprite>("Play");
    pause = &engine->assets().add<Sprite>("Pause");
    canvas = &scene().createObject("Canvas", nullptr, true);
    canvas->addComponent<Canvas>();
    // Created inactive so that the component's references are all set before it is first activated
    // at the end of SetUp.
    screen = &object("Screen", canvas, false);
    check = &screen->addComponent<MobileTutorialCheck>();
    check->_bandTuto = &object("Band", screen, false);
    SceneObject& panel = object("Panel", canvas, false);
    player = &object("Player", &panel).addComponent<VideoPlayer>();
    player->clip = &clip;
    player->titleLabel = &label("Title", &panel);
    SceneObject& bar = object("Progress", &panel);
    bar.rectTransform()->setSizeDelta({1000, 40});
    slider = &bar.addComponent<Slider>();
    // The slider hands its value over as text. seek() takes it as a fraction of the clip, not as
    // seconds.
    slider->onValueChanged.listeners.push_back([this](const std::string& v) { player->seek(std::stof(v)); });
    player->progressBar = slider;
    player->playPauseIcon = &object("Icon", &panel).addComponent<Image>();
    player->playSprite = play;
    player->pauseSprite = pause;
    check->_videoPlayer = player;
    // Activation comes last: it makes the component decide whether to show the banner, for which
    // `_bandTuto` must already be set.
    screen->setActive(true);
    runFrames(1);
  }
  // The panel is reached as the player's parent, so the player must stay its direct child.
  SceneObject& panel() { return player->sceneObject().transform().parent()->sceneObject(); }
  SceneObject* screen = nullptr;
  MobileTutorialCheck* check = nullptr;
  VideoPlayer* player = nullptr;
  Slider* slider = nullptr;
  Sprite *play = nullptr, *pause = nullptr;
  std::vector<std::vector<std::string>> launched;
};

// Follows one visitor through opening, closing, leaving and returning. The banner depends on the
// saved "wathed" value and not on whether the panel was opened, so it returns until WatchedOnce()
// has been called.
TEST_F(TutorialVideoTest, TheWatchButtonTogglesThePanelAndLeavingTheScreenStopsTheVideo) {
  EXPECT_TRUE(check->_bandTuto->activeSelf()) << "never watched: the banner invites";
  check->Play();
  EXPECT_TRUE(panel().activeSelf());
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->url(), MobileTutorialCheck::kVideoUrl);
  EXPECT_FALSE(check->_bandTuto->activeSelf()) << "opening the video hides the banner";
  EXPECT_TRUE(logHas("plays from the local clip \"Clip\""));
  // Pressed again while it plays: stopped and closed.
  check->Play();
  EXPECT_FALSE(panel().activeSelf());
  EXPECT_FALSE(player->isPlaying());
  // Leaving the screen while it plays stops it.
  check->Play();
  // Only the screen is switched off here. The panel's own flag turning false shows that the
  // component closed it.
  screen->setActive(false);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(panel().activeSelf());
  // Opening alone hid the banner for that visit only; after WatchedOnce it stays hidden.
  screen->setActive(true);
  EXPECT_TRUE(check->_bandTuto->activeSelf());
  check->WatchedOnce();
  EXPECT_EQ(prefs().getInt("wathed"), 1);
  // The banner is decided on activation, so the screen must go off and on again before the saved
  // value can be seen to work.
  screen->setActive(false);
  screen->setActive(true);
  EXPECT_FALSE(check->_bandTuto->activeSelf());
}

TEST_F(TutorialVideoTest, ThePanelsControlsPauseSeekAndShowTheTitleOnRealTime) {
  player->showTitle();
  EXPECT_EQ(player->titleLabel->text, "") << "nothing plays yet";
  check->Play();
  player->showTitle();
  EXPECT_EQ(player->titleLabel->text, "How to drive");
  runFrames(2);
  EXPECT_EQ(player->playPauseIcon->sprite.get(), pause) << "playing: the pause picture";
  // Game time is frozen while runSeconds() goes on advancing real time, so any progress must come
  // from the real clock.
  engine->time().setTimeScale(0);
  runSeconds(2);
  // 2 s plus the two frames run before the freeze, about 0.03 s.
  EXPECT_NEAR(player->time(), 2.03, 0.05) << "a video plays on while game time stands still";
  EXPECT_NEAR(slider->value(), 0.2f, 0.01f);
  player->togglePause();
  const float pausedAt = player->time();
  runSeconds(1);
  EXPECT_FLOAT_EQ(player->time(), pausedAt);
  engine->time().setTimeScale(1);
  runFrames(2);
  EXPECT_EQ(player->playPauseIcon->sprite.get(), play) << "paused: the play picture";
  // A press on the bar seeks there.
  slider->setValue(0.75f);
  EXPECT_FLOAT_EQ(player->time(), 7.5f);
  player->togglePause();
  // 7.5 s plus 3 s would be 10.5 s; the time must stop at the clip's length, with the player
  // paused.
  runSeconds(3);
  EXPECT_FLOAT_EQ(player->time(), 10) << "it stops at its end";
  EXPECT_TRUE(player->isPaused());
  player->togglePause();
  EXPECT_FLOAT_EQ(player->time(), 0) << "play at the end starts it again";
}

// The accepted cases show that the scheme may be in capitals and that the address is passed on
// unchanged. The refused ones cover a space, a missing host, other schemes and no scheme at all.
TEST_F(TutorialVideoTest, TheBrowserIsGivenOnlyHttpAndHttpsAddressesAsAnArgumentVector) {
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://video.example.org/watch?v=1", true},
      {"HTTP://example.org", true},
      {"http://example.org/a b", false},
      {"http://", false},
      {"https:///path", false},
      {"ftp://example.org/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.org; rm -rf ~", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared per case so that an earlier launch cannot count for this one. The log needs no
    // clearing, since each refusal quotes its own address.
    launched.clear();
    player->pageUrl = c.url;
    player->openPage();
    if (c.opened) {
      // The address is a single argument after the program name, so it is never pieced into a
      // command line.
      EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}}));
    } else {
      EXPECT_TRUE(launched.empty());
      EXPECT_TRUE(logHas(std::string("browser: refused to open \"") + c.url + "\": only http and https"));
    }
  }
}

}  // namespace
}  // namespace snow::test
