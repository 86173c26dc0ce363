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
  t.raycastTarget = false;
  return t;
}

}  // namespace

std::string adCountdownText(float secondsLeft) {
  return "ENDS IN " + std::to_string(static_cast<int>(std::ceil(std::max(secondsLeft, 0.0f))));
}

AdPanelParts makeAdPanel(Scene& scene, const std::string& title, std::function<void()> onClose) {
  SceneObject& root = scene.createObject("AdPanel", nullptr, true);
  auto& canvas = root.addComponent<Canvas>();
  // Over the game's own screens, the pause layer's included.
  canvas.sortingOrder = 1000;
  canvas.referenceResolution = {1920, 1080};
  // A full-screen catcher: the game's controls underneath take no taps while an ad shows.
  SceneObject& shade = scene.createObject("Shade", &root, true);
  shade.rectTransform()->setAnchors({0, 0}, {1, 1});
  shade.rectTransform()->setSizeDelta({0, 0});
  shade.addComponent<Image>().color = {0.02f, 0.03f, 0.05f, 0.96f};
  // The "video": a lit frame with a slow bar, so a picture shows it is playing.
  SceneObject& screen = rectObject(scene, "Screen", shade, {0, 60}, {1100, 620});
  auto& frame = screen.addComponent<Image>();
  frame.color = {0.16f, 0.28f, 0.45f, 1};
  frame.raycastTarget = false;
  label(scene, "Title", screen, {0, 120}, {1000, 110}, title, 72);
  label(scene, "Note", screen, {0, 10}, {1000, 60}, "a local stand-in: no network is used", 30);
  Text& countdown = label(scene, "Countdown", screen, {0, -170}, {600, 80}, adCountdownText(0), 48);
  SceneObject& close = rectObject(scene, "Close", shade, {0, -390}, {360, 110});
  close.addComponent<Image>().color = {0.75f, 0.2f, 0.15f, 1};
  close.addComponent<Button>().onClick.listeners.push_back([onClose = std::move(onClose)](const std::string&) {
    if (onClose) onClose();
  });
  label(scene, "Label", close, {0, 0}, {360, 110}, "CLOSE", 44);
  return {&root, &countdown};
}

}  // namespace snow
