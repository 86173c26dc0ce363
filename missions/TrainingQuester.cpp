/*
 * Runs the driving course as a step counter, _questLevel. Steps 0, 2, 4 and 6 are gear lessons, 1,
 * 3, 5 and 7 are drives, and 8 shows the results. A lesson ends when onFrame sees the listener's
 * Done, a drive when QuestTrigger reports the arrival; both then call Quester(1), which moves the
 * counter and sets up the new step. The knob panel moves under the overlay for each lesson and
 * back beside it for each drive.
 */
#include "missions/TrainingQuester.h"

#include "missions/GameEngine.h"
#include "missions/GateScript.h"
#include "missions/IndicatorScript.h"
#include "missions/QuestTrigger.h"
#include "missions/TutorialShiftListener.h"
#include "platform/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"
#include "platform/transform.h"

namespace snow {

namespace {
// Reports a wrong count and each null entry separately, so one check shows them together. Two
// gates with the second null give a count problem and one for "Gates[1]".
template <class T>
void needExactly(const std::vector<Ref<T>>& list, std::size_t n, const char* field, const char* what,
                 std::vector<FieldProblem>& problems) {
  if (list.size() != n)
    problems.push_back(
        {field, "the course needs " + std::to_string(n) + " " + what + ", got " + std::to_string(list.size())});
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i]) problems.push_back({std::string(field) + "[" + std::to_string(i) + "]", "required, but null"});
}
}  // namespace

void TrainingQuester::describe(ClassBuilder<TrainingQuester>& b) {
  b.field("_tsl", &TrainingQuester::_tsl, rule::required())
      .field("QuestParticle", &TrainingQuester::QuestParticle, rule::required())
      .field("QuestPoses", &TrainingQuester::QuestPoses)
      .field("_IS", &TrainingQuester::_IS, rule::required())
      .field("TutoLayer", &TrainingQuester::TutoLayer, rule::required())
      .field("ShiftObject", &TrainingQuester::ShiftObject, rule::required())
      .field("shiftSort", &TrainingQuester::shiftSort)
      .field("_questLevel", &TrainingQuester::_questLevel, rule::minimum(0))
      .field("_carBody", &TrainingQuester::_carBody)
      .field("Gates", &TrainingQuester::Gates)
      .operation("Quester", &TrainingQuester::Quester)
      .check([](const TrainingQuester& tq, std::vector<FieldProblem>& problems) {
        needExactly(tq.QuestPoses, kDrivePoints, "QuestPoses", "drive points", problems);
        needExactly(tq.Gates, kGates, "Gates", "gates", problems);
        if (const SceneObject* p = tq.QuestParticle.get()) {
          if (!p->getComponent<QuestTrigger>())
            problems.push_back({"QuestParticle", "holds no QuestTrigger to report arrivals"});
          if (p->transform().childCount() == 0)
            problems.push_back({"QuestParticle", "has no child to mark the drive target with"});
        }
        const SceneObject* layer = tq.TutoLayer.get();
        const Transform* panel = tq.ShiftObject.get();
        // drive() takes the overlay's parent as the panel's home, so the two must start as
        // siblings. Two objects without a parent also pass.
        if (layer && panel && layer->transform().parent() != panel->parent())
          problems.push_back({"TutoLayer", "must sit beside the knob panel (under " +
                                               (panel->parent() ? panel->parent()->sceneObject().path() : "no parent") +
                                               "): a drive puts the panel back under the overlay's parent"});
      });
}

void TrainingQuester::onFirstFrame() {
  // Must be read before Quester(0), which moves the panel under the overlay and so changes its
  // index.
  shiftSort = need(ShiftObject, "ShiftObject").siblingIndex();
  // Adding 0 keeps the counter and sets up the step it already holds.
  Quester(0);
  if (SceneObject* player = scene().findWithTag("Player")) _carBody = player->getComponent<Rigidbody>();
}

void TrainingQuester::onFrame() {
  const bool onLesson = _questLevel == 0 || _questLevel == 2 || _questLevel == 4 || _questLevel == 6;
  TutorialShiftListener& tsl = need(_tsl, "_tsl");
  if (onLesson && tsl.Done) {
    // Cleared before advancing: the drive that follows does not wake the listener, so the flag
    // would otherwise stay set throughout it.
    tsl.Done = false;
    Quester(1);
  }
}

void TrainingQuester::holdVehicle(bool still) {
  // A kinematic body is not moved by forces, so the vehicle stays put during a lesson. Without a
  // body this does nothing.
  if (Rigidbody* body = _carBody.get()) body->setKinematic(still);
}

void TrainingQuester::gate(int index, bool open) {
  // An index past the end or an empty entry is skipped silently. Negative indices are not checked;
  // Quester passes 0 to 2.
  if (index < static_cast<int>(Gates.size()))
    if (GateScript* g = Gates[static_cast<std::size_t>(index)].get()) g->ToggleDoor(open);
}

// `kind` picks the hint and `target` the knob position to reach. The vehicle stays held until a
// drive called with freeVehicle true.
void TrainingQuester::lesson(int kind, int target) {
  need(_tsl, "_tsl").WakeTargetShifter(kind, target);
  SceneObject& layer = need(TutoLayer, "TutoLayer");
  layer.setActive(true);
  need(ShiftObject, "ShiftObject").setParent(&layer.transform());
  SceneObject& particle = need(QuestParticle, "QuestParticle");
  if (particle.transform().childCount() > 0) particle.transform().child(0)->sceneObject().setActive(false);
  holdVehicle(true);
}

void TrainingQuester::drive(int point, bool freeVehicle) {
  SceneObject& layer = need(TutoLayer, "TutoLayer");
  Transform& shift = need(ShiftObject, "ShiftObject");
  // The panel leaves the overlay before the overlay is switched off, so it is not hidden along
  // with it. The index is set after the move because it counts among the new parent's children.
  shift.setParent(layer.transform().parent());
  shift.setSiblingIndex(shiftSort);
  layer.setActive(false);
  // Leaves before the indicator, marker, trigger or vehicle is touched. Only the upper end is
  // checked; Quester passes 0 to 3.
  if (point >= static_cast<int>(QuestPoses.size())) {
    log().errorOnce("drive point " + sceneObject().path(), sceneObject().path() + " (TrainingQuester): drive point " +
                                                               std::to_string(point) + " is not one of its " +
                                                               std::to_string(QuestPoses.size()) + " QuestPoses");
    return;
  }
  Transform& pose = need(QuestPoses[static_cast<std::size_t>(point)], "QuestPoses");
  need(_IS, "_IS").AssingTarget(&pose.sceneObject());
  SceneObject& particle = need(QuestParticle, "QuestParticle");
  if (particle.transform().childCount() > 0) particle.transform().child(0)->sceneObject().setActive(true);
  // SetPos also re-arms the trigger. Moving the transform alone would leave _once set from the
  // last arrival, and the next one would go unreported.
  if (QuestTrigger* trigger = particle.getComponent<QuestTrigger>()) trigger->SetPos(pose.position());
  if (freeVehicle) holdVehicle(false);
}

void TrainingQuester::Quester(int x) {
  _questLevel += x;
  switch (_questLevel) {
    case 0: {
      // The first lesson leaves the vehicle, the marker and the indicator as the scene has them.
      need(_tsl, "_tsl").WakeTargetShifter(0, 0);
      SceneObject& layer = need(TutoLayer, "TutoLayer");
      layer.setActive(true);
      need(ShiftObject, "ShiftObject").setParent(&layer.transform());
      break;
    }
    // The vehicle needs no release here because step 0 never held it.
    case 1: drive(0, false); break;
    case 2:
      // The indicator still points at the drive point just reached, so it is shut down until the
      // next drive assigns a target.
      need(_IS, "_IS").ShutDown();
      lesson(1, 1);
      break;
    case 3: drive(1, true); break;
    case 4:
      need(_IS, "_IS").ShutDown();
      lesson(0, 0);
      break;
    case 5:
      drive(2, true);
      gate(0, true);
      break;
    case 6:
      need(_IS, "_IS").ShutDown();
      lesson(2, 2);
      // The gates switch while the lesson holds the vehicle, so the way is set before drive 3
      // releases it.
      gate(1, false);
      gate(2, true);
      break;
    case 7: drive(3, true); break;
    case kFinished: {
      SceneObject* holder = scene().find("GameEngine");
      GameEngine* ge = holder ? holder->getComponent<GameEngine>() : nullptr;
      // Without an engine the course stays on this step and the error is logged once.
      if (!ge) {
        log().errorOnce("course end " + sceneObject().path(),
                        sceneObject().path() +
                            " (TrainingQuester): no GameEngine on an object named \"GameEngine\" "
                            "to show the results");
        break;
      }
      ge->LevelFinished(0, false);
      break;
    }
    default: break;
  }
}

}  // namespace snow
