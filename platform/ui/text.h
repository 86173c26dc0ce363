/*
 * Declares the label component, whose text, size and alignment become a text item.
 */
#pragma once
#include <string>

#include "platform/ui/graphic.h"

namespace snow {

/// A text label.
class Text : public Graphic {
 public:
  // Keep the order: `addUiItems` passes the value as an int.
  enum class Align { Left, Center, Right };
  std::string text;
  int fontSize = 24;
  Align alignment = Align::Center;
  void addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const override;
  static void describe(ClassBuilder<Text>& b);
};

}  // namespace snow
