#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/render/render_list.h"

namespace snow {

class RectTransform;
class Transform;

/// Where a graphic's rectangle lands on the screen: its rectangle-local points to screen pixels,
/// the way its rect transform places them; in a world canvas, to that canvas's units.
class UiPlacement {
 public:
  explicit UiPlacement(const RectTransform& rect, const Transform* frame = nullptr);
  /// The rectangle's size and its bottom-left corner, in local units.
  Vec2 size() const { return size_; }
  Vec2 corner() const { return corner_; }
  Vec3 scale() const { return scale_; }
  /// Screen pixels of a rectangle-local point.
  Vec2 operator()(Vec2 local) const;
  /// Not turned out of the screen's plane or about its axis.
  bool screenAligned() const;
  /// Triangles at points of the unit square (0..1 across the rectangle), one colour; `whole`
  /// when they fill the rectangle exactly (so it may hide what is under it).
  void quad(const std::vector<Vec2>& unit, Color color, bool whole, std::vector<UiItem>& out) const;
  /// The whole rectangle showing the part of `texture` from `uvPosition` across `uvSize`,
  /// its colours times `color`.
  void texturedQuad(const Texture& texture, Vec2 uvPosition, Vec2 uvSize, Color color, std::vector<UiItem>& out) const;
  /// The unit square as two triangles.
  static const std::vector<Vec2>& wholeRect();

 private:
  Vec3 position_;
  Quat rotation_;
  Vec3 scale_;
  Vec2 size_, corner_;
};

/// Anything drawn on a canvas; with `raycastTarget` it also catches the pointer.
class Graphic : public Component, public UserInterfacePart {
 public:
  Color color;
  bool raycastTarget = true;
  /// Multiplies `color` when drawn: a control's state (pressed, disabled) shows through it, so
  /// the colour content and code set stays as they set it.
  Color tint{1, 1, 1, 1};
  /// What is drawn: `color` times `tint`, each channel at most 1.
  Color shownColor() const {
    return {std::min(color.r * tint.r, 1.0f), std::min(color.g * tint.g, 1.0f), std::min(color.b * tint.b, 1.0f),
            std::min(color.a * tint.a, 1.0f)};
  }

  /// Appends what it draws at `place`, in drawing order (its canvas calls it while drawn).
  virtual void addUiItems(const UiPlacement& /*place*/, std::vector<UiItem>& /*out*/) const {}

  template <class C>
  static void describeGraphic(ClassBuilder<C>& b) {
    b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace snow
