/*
 * Makes the mission components known to the component registry and declares the input actions for
 * the autopilot and for boarding. It keeps no state: one call fills the registry it is given. Each
 * class is paired there with a text name.
 */
#include "missions/missions_components.h"

#include "missions/Autopilot.h"
#include "missions/BirdEscapeTriger.h"
#include "missions/CameraToggle.h"
#include "missions/DoorScript.h"
#include "missions/FinishGlowLerp.h"
#include "missions/GameEngine.h"
#include "missions/GateScript.h"
#include "missions/HumanCarryLicence.h"
#include "missions/IndicatorScript.h"
#include "missions/QuestManger.h"
#include "missions/QuestNeedle.h"
#include "missions/QuestTexts.h"
#include "missions/QuestTrigger.h"
#include "missions/RoadNetwork.h"
#include "missions/TaskTrigger.h"
#include "missions/ToggleCarPlayer.h"
#include "missions/TrainingQuester.h"
#include "missions/TutorialShiftListener.h"
#include "missions/TutorialShiftUISlide.h"
#include "missions/UIChecker.h"

namespace snow {

void registerMissionsComponents(ComponentRegistry& r) {
  declareAutopilotInput(r.inputActions());
  declareBoardingInput(r.inputActions());
  // The string is the name the class is registered under, and it follows the class's spelling
  // letter for letter, QuestManger and BirdEscapeTriger included. Renaming a class in code doesn't
  // change the string, which has to stay in step with whatever asks for the component by name.
  r.add<QuestManger>("QuestManger");
  r.add<TaskTrigger>("TaskTrigger");
  r.add<QuestNeedle>("QuestNeedle");
  r.add<QuestTexts>("QuestTexts");
  r.add<IndicatorScript>("IndicatorScript");
  r.add<FinishGlowLerp>("FinishGlowLerp");
  r.add<GameEngine>("GameEngine");
  r.add<HumanCarryLicence>("HumanCarryLicence");
  r.add<RoadNetwork>("RoadNetwork");
  r.add<ToggleCarPlayer>("ToggleCarPlayer");
  r.add<CameraToggle>("CameraToggle");
  r.add<DoorScript>("DoorScript");
  r.add<GateScript>("GateScript");
  r.add<UIChecker>("UIChecker");
  r.add<BirdEscapeTriger>("BirdEscapeTriger");
  r.add<TrainingQuester>("TrainingQuester");
  r.add<TutorialShiftListener>("TutorialShiftListener");
  r.add<TutorialShiftUISlide>("TutorialShiftUISlide");
  r.add<QuestTrigger>("QuestTrigger");
}

}  // namespace snow
