/*
 * Builds an ad screen out of ordinary scene objects and formats its countdown. makeAdPanel puts a
 * full-screen shade on a new canvas, then a mock video frame and two buttons on that shade. It
 * returns the parts that change, and the caller keeps the countdown and bar moving; taps reach the
 * caller through the two callbacks.
 */
#include "platform/ads/ad_panel.h"

#include <cmath>

#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace snow {

namespace {

SceneObject& rectObject(Scene& scene, const char* name, SceneObject& parent, Vec2 pos, Vec2 size) {
  SceneObject& o = scene.createObject(name, &parent, true);
  o.rectTransform()->setSizeDelta(size);
  o.rectTransform()->setAnchoredPosition(pos);
  return o;
}

Text& label(Scene& scene, const char* name, SceneObject& parent, Vec2 pos, Vec2 size, const std::string& words,
            int font) {
  auto& t = rectObject(scene, name, parent, pos, size).addComponent<Text>();
  t.text = words;
  t.fontSize = font;
  t.color = {0.93f, 0.96f, 1, 1};
  // Raycasts are off because a button's label is as large as the button and lies over it.
  t.raycastTarget = false;
  return t;
}

}  // namespace

std::string adCountdownText(float secondsLeft) {
  // Rounds up, so 4.2 seconds left reads 5, and 0 appears only when the time is used up. A
  // negative rest is raised to 0 first.
  return "ENDS IN " + std::to_string(static_cast<int>(std::ceil(std::max(secondsLeft, 0.0f))));
}

AdPanelParts makeAdPanel(Scene& scene, bool rewarded, std::function<void()> onClose,
                         std::function<void()> onLearnMore) {
  SceneObject& root = scene.createObject("AdPanel", nullptr, true);
  auto& canvas = root.addComponent<Canvas>();
  // Over the game's own screens, the pause layer's included.
  canvas.sortingOrder = 1000;
  canvas.referenceResolution = {1920, 1080};
  // A full-screen catcher: the game's controls underneath take no taps while an ad shows.
  SceneObject& shade = scene.createObject("Shade", &root, true);
  // Anchors at opposite corners with a zero size delta stretch the rectangle to its parent's size,
  // whatever the screen's shape.
  shade.rectTransform()->setAnchors({0, 0}, {1, 1});
  shade.rectTransform()->setSizeDelta({0, 0});
  shade.addComponent<Image>().color = {0.02f, 0.03f, 0.05f, 0.96f};
  // The "video": a lit frame with a slow bar, so a picture shows it is playing.
  SceneObject& screen = rectObject(scene, "Screen", shade, {0, 60}, {1100, 620});
  auto& frame = screen.addComponent<Image>();
  frame.color = {0.16f, 0.28f, 0.45f, 1};
  frame.raycastTarget = false;
  label(scene, "Title", screen, {0, 120}, {1000, 110}, rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT", 72);
  label(scene, "Note", screen, {0, 10}, {1000, 60},
        rewarded ? "watch to the end for your reward; closing early gives none" : "thanks for playing", 30);
  // Reads "ENDS IN 0" until the caller writes the real time, which AdService does right after
  // building the panel.
  Text& countdown = label(scene, "Countdown", screen, {0, -150}, {600, 80}, adCountdownText(0), 48);
  SceneObject& bar = rectObject(scene, "Progress", screen, {0, -260}, {900, 24});
  auto& track = bar.addComponent<Image>();
  track.color = {0.05f, 0.06f, 0.08f, 1};
  track.raycastTarget = false;
  SceneObject& fillObject = scene.createObject("Fill", &bar, true);
  fillObject.rectTransform()->setAnchors({0, 0}, {1, 1});
  fillObject.rectTransform()->setSizeDelta({0, 0});
  auto& fill = fillObject.addComponent<Image>();
  fill.color = {0.95f, 0.6f, 0.1f, 1};
  fill.raycastTarget = false;
  fill.imageType = Image::Type::Filled;
  fill.setFillAmount(0);
  auto button = [&](const char* name, Vec2 pos, Color colour, const char* words, std::function<void()> onTap) {
    SceneObject& o = rectObject(scene, name, shade, pos, {360, 110});
    // Raycasts are not switched off here, unlike on the frame and the labels: this is the surface
    // to be tapped.
    o.addComponent<Image>().color = colour;
    // The callback is moved into the listener, so it lasts as long as the button's listener does.
    o.addComponent<Button>().onClick.listeners.push_back([onTap = std::move(onTap)](const std::string&) {
      if (onTap) onTap();
    });
    label(scene, "Label", o, {0, 0}, {360, 110}, words, 40);
  };
  button("Close", {200, -390}, {0.75f, 0.2f, 0.15f, 1}, "CLOSE", std::move(onClose));
  button("LearnMore", {-200, -390}, {0.2f, 0.32f, 0.5f, 1}, "LEARN MORE", std::move(onLearnMore));
  // These pointers own nothing and are no use once the panel is destroyed; AdService keeps them as
  // Ref for that reason.
  return {&root, &countdown, &fill};
}

}  // namespace snow
