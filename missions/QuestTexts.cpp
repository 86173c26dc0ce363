/*
 * Fades a label by moving its alpha a little each frame: WakeMe starts the rise and schedules
 * sleep, which turns it into a fall that ends with the component disabled.
 */
#include "missions/QuestTexts.h"

#include <algorithm>

#include "platform/time.h"

namespace snow {

void QuestTexts::describe(ClassBuilder<QuestTexts>& b) {
  b.field("_text", &QuestTexts::_text)
      .field("_col", &QuestTexts::_col)
      .field("wake", &QuestTexts::wake)
      .operation("WakeMe", &QuestTexts::WakeMe)
      .operation("sleep", &QuestTexts::sleep);
}

void QuestTexts::WakeMe(std::string _txt) {
  _col = {1, 1, 1, 0};
  if (Text* t = _text.get()) t->text = std::move(_txt);
  wake = false;
  setEnabled(true);
  invoke(&QuestTexts::sleep, 3);
}

void QuestTexts::onFrame() {
  float dt = time().deltaTime();
  if (wake) {
    _col.a -= dt;
    if (_col.a <= 0) {
      _col.a = 0;
      setEnabled(false);
    }
  } else {
    // The cap holds the label at full alpha until sleep runs.
    _col.a = std::min(1.0f, _col.a + dt);
  }
  if (Text* t = _text.get()) t->color = _col;
}

}  // namespace snow
