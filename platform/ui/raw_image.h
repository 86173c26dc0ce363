#pragma once
#include <string>

#include "platform/render/material.h"
#include "platform/ui/graphic.h"

namespace snow {

/// A texture shown through a movable rectangle of it (scrolling stripes).
class RawImage : public Graphic {
 public:
  /// What it shows (a texture asset by name in content, or any live texture set by code);
  /// none: its colour alone.
  Ref<Texture> texture;
  /// Texture rectangle in texture units: position and size.
  Vec2 uvPosition{0, 0};
  Vec2 uvSize{1, 1};
  void setUvRect(float x, float y, float w, float h) {
    uvPosition = {x, y};
    uvSize = {w, h};
  }
  void addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const override;
  static void describe(ClassBuilder<RawImage>& b);
};

}  // namespace snow
