#pragma once
#include <string>

#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

/// Calls its bound operations when tapped, and shows its state by tinting its graphic:
/// normal, highlighted (hovered), pressed (held down on it) or disabled (not interactable).
class Button : public Component, public PointerHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };
  bool interactable = true;
  CallList onClick;
  /// What shows the state; none set: the first graphic on the button's own object.
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{1.25f, 1.25f, 1.25f, 1};
  /// Lighter: most of the game's buttons are dark.
  Color pressedColor{1.8f, 1.8f, 1.8f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.55f};
  /// s (real time) to blend from one state's tint to the next; 0 switches at once.
  float fadeDuration = 0.08f;
  /// An input action ("Pause") that clicks the button when it is pressed; empty for none.
  std::string shortcut;

  State state() const;
  unsigned pointerKinds() const override { return Click | Down | Up | Hover; }
  void onPointerClick(const PointerEventData&) override;
  void onPointerDown(const PointerEventData&) override;
  void onPointerUp(const PointerEventData&) override;
  void onPointerEnter(const PointerEventData&) override;
  void onPointerExit(const PointerEventData&) override;
  void onActivate() override;
  void onDeactivate() override;
  void onAfterFrame() override;
  static void describe(ClassBuilder<Button>& b);

 private:
  Graphic* graphic() const;
  Color stateColor() const;
  bool held_ = false, over_ = false;
  Color fadeFrom_, fadeTo_;
  float fadeDone_ = 1;
};

}  // namespace snow
