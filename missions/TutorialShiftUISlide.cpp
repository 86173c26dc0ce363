/*
 * Moves a transform along a list of points by linear interpolation, a step each frame. The
 * fraction of the current segment and the segment's index are kept in fields, so a frame carries
 * on where the last one stopped. A frame either moves the knob or, once the fraction has reached
 * 1, only switches segment.
 */
#include "missions/TutorialShiftUISlide.h"

#include <algorithm>

#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void TutorialShiftUISlide::describe(ClassBuilder<TutorialShiftUISlide>& b) {
  b.field("Knob", &TutorialShiftUISlide::Knob, rule::required())
      .field("Targets1", &TutorialShiftUISlide::Targets1)
      .field("_lerper", &TutorialShiftUISlide::_lerper)
      .field("_timer", &TutorialShiftUISlide::_timer)
      .field("counter", &TutorialShiftUISlide::counter, rule::minimum(0))
      .check([](const TutorialShiftUISlide& s, std::vector<FieldProblem>& problems) {
        if (s.Targets1.size() < 2)
          problems.push_back(
              {"Targets1", "a hint path needs at least two points, got " + std::to_string(s.Targets1.size())});
        for (std::size_t i = 0; i < s.Targets1.size(); ++i)
          if (!s.Targets1[i]) problems.push_back({"Targets1[" + std::to_string(i) + "]", "required, but null"});
      });
}

void TutorialShiftUISlide::onFrame() {
  const int points = static_cast<int>(Targets1.size());
  if (points < 2) return;
  if (_lerper < 1) {
    _lerper += time().deltaTime();
    // A path shortened since the last frame restarts rather than reading past its end.
    if (counter < 0 || counter > points - 2) counter = 0;
    Transform* from = Targets1[static_cast<std::size_t>(counter)].get();
    Transform* to = Targets1[static_cast<std::size_t>(counter) + 1].get();
    Transform* knob = Knob.get();
    if (!from || !to || !knob) return;
    const Vec3 a = from->position();
    // The step that ends a segment overshoots, say 0.99 + 0.02 = 1.01; the clamp puts the knob
    // exactly on the segment's last point.
    knob->setPosition(a + (to->position() - a) * std::clamp(_lerper, 0.0f, 1.0f));
  } else {
    _lerper = 0;
    // Four points make segments 0 to 2, so counter 2 fails the test 2 < 2 and goes back to 0.
    counter = counter < points - 2 ? counter + 1 : 0;
  }
}

}  // namespace snow
