/*
 * Watches one gear lesson until the knob reaches its target. WakeTargetShifter arms the check,
 * shows the chosen hint and the ghost knob, and enables the component. onFrame then measures the
 * distance and, on reaching the target, sets Done and puts everything away again. TrainingQuester
 * polls Done and clears it.
 */
#include "missions/TutorialShiftListener.h"

#include "missions/TutorialShiftUISlide.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

namespace snow {

namespace {
// The course's three lessons name hints and targets 0, 1 and 2.
constexpr std::size_t kLessonKinds = 3;

void needEntries(std::size_t size, const char* field, const char* what, std::vector<FieldProblem>& problems) {
  // A minimum, not an exact count: extra entries pass.
  if (size < kLessonKinds)
    problems.push_back(
        {field, std::string("the course's three lessons need ") + what + " 0, 1 and 2, got " + std::to_string(size)});
}
}  // namespace

void TutorialShiftListener::describe(ClassBuilder<TutorialShiftListener>& b) {
  b.field("FaleKnob", &TutorialShiftListener::FaleKnob, rule::required())
      .field("Knob", &TutorialShiftListener::Knob, rule::required())
      .field("Shifters", &TutorialShiftListener::Shifters)
      .field("KnobTargets", &TutorialShiftListener::KnobTargets)
      .field("_knobTarget", &TutorialShiftListener::_knobTarget)
      .field("_checking", &TutorialShiftListener::_checking)
      .field("Done", &TutorialShiftListener::Done)
      .operation("WakeTargetShifter", &TutorialShiftListener::WakeTargetShifter)
      .check([](const TutorialShiftListener& l, std::vector<FieldProblem>& problems) {
        needEntries(l.Shifters.size(), "Shifters", "hints", problems);
        needEntries(l.KnobTargets.size(), "KnobTargets", "knob targets", problems);
        for (std::size_t i = 0; i < l.Shifters.size(); ++i)
          if (!l.Shifters[i]) problems.push_back({"Shifters[" + std::to_string(i) + "]", "required, but null"});
        for (std::size_t i = 0; i < l.KnobTargets.size(); ++i)
          if (!l.KnobTargets[i]) problems.push_back({"KnobTargets[" + std::to_string(i) + "]", "required, but null"});
      });
}

void TutorialShiftListener::ghostAlpha(float a) {
  // Accepts null, so a missing ghost or a child without an Image is skipped.
  auto paint = [a](Image* img) {
    if (img) img->color = Color{1, 1, 1, a};
  };
  Image* ghost = FaleKnob.get();
  paint(ghost);
  if (ghost && ghost->transform().childCount() > 0)
    paint(ghost->transform().child(0)->sceneObject().getComponent<Image>());
}

void TutorialShiftListener::WakeTargetShifter(int x, int target) {
  // Enables the hint at index x and disables the others; an x outside the list disables them all.
  for (std::size_t i = 0; i < Shifters.size(); ++i)
    if (TutorialShiftUISlide* s = Shifters[i].get()) s->setEnabled(static_cast<int>(i) == x);
  ghostAlpha(0.3f);
  _checking = true;
  Done = false;
  _knobTarget = target;
  // onFrame disabled the component when the last lesson ended, so each lesson has to enable it
  // again.
  setEnabled(true);
}

void TutorialShiftListener::onFrame() {
  // Covers frames before the first lesson is woken.
  if (!_checking) return;
  // With three targets, 0 to 2 are valid. Any other value leaves Done false, so the course stays
  // on this lesson.
  if (_knobTarget < 0 || _knobTarget >= static_cast<int>(KnobTargets.size())) {
    log().errorOnce("knob target " + sceneObject().path(),
                    sceneObject().path() + " (TutorialShiftListener): knob target " + std::to_string(_knobTarget) +
                        " is not one of its " + std::to_string(KnobTargets.size()) + "; the lesson cannot end");
    return;
  }
  Transform& target = need(KnobTargets[static_cast<std::size_t>(_knobTarget)], "KnobTargets");
  const Transform& knob = need(Knob, "Knob").transform();
  // Compares world positions, since knob and target may have different parents. A distance of
  // exactly kReach does not count yet.
  if (distance(knob.position(), target.position()) >= kReach) return;
  Done = true;
  setEnabled(false);
  ghostAlpha(0);
  _checking = false;
  for (const auto& s : Shifters)
    if (TutorialShiftUISlide* hint = s.get()) hint->setEnabled(false);
}

}  // namespace snow
