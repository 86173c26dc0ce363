/*
 * Defines script steps that run time, feed input, set preferences and check the game's state. Each
 * step pairs a prepare with an action: the prepare parses the words and can refuse them with an
 * error before the script plays, and the action works on a ScriptRun and gives true or a failure.
 * Values pass from one to the other as captured copies. Press, move and release share the run's
 * held pointers, keyed by path, so the last two need an earlier press. The steps expect, until and
 * print read fields through readScriptValue.
 */
#include "app/builtin_steps.h"

#include <algorithm>
#include <cmath>

#include "app/cli_args.h"
#include "app/placing_steps.h"
#include "app/script.h"
#include "platform/asset_type.h"
#include "platform/audio/audio_mixer.h"
#include "platform/engine.h"
#include "platform/in_quotes.h"
#include "platform/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene.h"
#include "platform/ui/text.h"

namespace snow {
namespace {

using Args = std::vector<std::string>;

// A prepare that fails with `message`.
ScriptAction refuse(std::string& error, std::string message) {
  // An error text together with an empty action marks a refusal; setting both here lets a prepare
  // refuse in a single return statement.
  error = std::move(message);
  return {};
}

// Zero is allowed, since a step may take no time. The timeouts of until-scene and until do not use
// this, because they must be above zero.
std::optional<double> seconds(std::string_view text) {
  const auto value = parseDecimal(text);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

// Gives the point where a finger lands on an object: the centre of its rectangle, with the depth
// dropped. Callers answer an empty result with a bare false, so the reason has to be on the run
// before this returns, as the call to fail does for an object without a RectTransform.
std::optional<Vec2> screenPoint(ScriptRun& run, const std::string& path) {
  SceneObject* o = run.object(path);
  if (!o) return std::nullopt;
  RectTransform* rt = o->rectTransform();
  if (!rt) {
    run.fail(inQuotes(path) + " is not a user-interface element");
    return std::nullopt;
  }
  const Vec3 c = rt->worldCenter();
  return Vec2{c.x, c.y};
}

void addRunSteps(ScriptStepRegistry& steps) {
  // The prepare reads a[0] without a size check and relies on the minimum argument count
  // registered beside the usage text. The other steps index their words in the same way, so
  // lowering a count means adding a check.
  steps.add({"frames", "frames N", 1, 1, {}, [](const Args& a, std::string& error) -> ScriptAction {
               const auto n = parseWholeNumber(a[0]);
               if (!n || *n < 0) return refuse(error, "frames needs a whole number >= 0, got " + inQuotes(a[0]));
               return [n = *n](ScriptRun& run) {
                 run.runFrames(n);
                 return true;
               };
             }});
  steps.add({"seconds", "seconds S", 1, 1, {}, [](const Args& a, std::string& error) -> ScriptAction {
               const auto s = seconds(a[0]);
               if (!s) return refuse(error, "seconds needs a number of seconds >= 0, got " + inQuotes(a[0]));
               return [s = *s](ScriptRun& run) {
                 run.runSeconds(s);
                 return true;
               };
             }});
  steps.add(
      {"until-scene", "until-scene NAME [TIMEOUT_S]", 1, 2, {}, [](const Args& a, std::string& error) -> ScriptAction {
         if (a[0].empty()) return refuse(error, "until-scene needs a scene name");
         double timeout = kDefaultUntilSceneTimeout;
         if (a.size() == 2) {
           const auto t = parseDecimal(a[1]);
           // Written as "not above zero" so that a NaN would be refused along with zero and
           // negative numbers; a test for <= 0 would let it through.
           if (!t || !(*t > 0))
             return refuse(error, "until-scene timeout needs a number of seconds > 0, got " + inQuotes(a[1]));
           timeout = *t;
         }
         return [name = a[0], timeout](ScriptRun& run) {
           if (run.runUntilScene(name, timeout)) return true;
           // The message names the scene the run is in now, which tells a wrong turn from a load
           // that was too slow.
           return run.fail("scene " + inQuotes(name) + " not reached within " + formatFloat(timeout) + " s (now in " +
                           inQuotes(run.engine().scene().name()) + ")");
         };
       }});
}

void addInputSteps(ScriptStepRegistry& steps) {
  steps.add({"tap", "tap PATH", 1, 1, 0, [](const Args& a, std::string&) -> ScriptAction {
               return [path = a[0]](ScriptRun& run) {
                 // The point is taken once, before the press, so the finger lifts where it landed
                 // even if the element moves in the frame between.
                 const auto p = screenPoint(run, path);
                 if (!p) return false;
                 Input& in = run.engine().input();
                 const int id = run.newPointerId();
                 in.queuePointerDown(id, *p);
                 // This frame separates the press from the release; without it both would be
                 // queued for the same frame.
                 run.frame();
                 in.queuePointerUp(id, *p);
                 run.frame();
                 return true;
               };
             }});
  steps.add({"press", "press PATH", 1, 1, 0, [](const Args& a, std::string&) -> ScriptAction {
               return [path = a[0]](ScriptRun& run) {
                 const auto p = screenPoint(run, path);
                 if (!p) return false;
                 // Held fingers are keyed by the path as written. A second press under the same
                 // key would overwrite the first finger's id, and release could no longer lift
                 // that finger.
                 if (run.heldPointers().count(path)) return run.fail(inQuotes(path) + " is already pressed");
                 const int id = run.newPointerId();
                 run.heldPointers()[path] = id;
                 run.engine().input().queuePointerDown(id, *p);
                 run.frame();
                 return true;
               };
             }});
  steps.add({"release", "release PATH", 1, 1, 0, [](const Args& a, std::string&) -> ScriptAction {
               return [path = a[0]](ScriptRun& run) {
                 // The object itself is not looked up, so a press can be released after its object
                 // has gone from the scene. The path must be spelled as it was in the press.
                 auto it = run.heldPointers().find(path);
                 if (it == run.heldPointers().end()) return run.fail(inQuotes(path) + " is not pressed");
                 Input& in = run.engine().input();
                 const Touch* t = in.touchById(it->second);
                 // Lifts at the finger's present position, so after a move the release lands where
                 // the slide ended and not back on the element. When no touch has the id, a
                 // default point is sent. The entry is erased after this line because it still
                 // supplies the id.
                 in.queuePointerUp(it->second, t ? t->position : Vec2{});
                 run.heldPointers().erase(it);
                 run.frame();
                 return true;
               };
             }});
  // A held finger slides on, so one press can trace a path through a gate (press, move..., release).
  steps.add({"move", "move PATH DX DY [S]", 3, 4, 0, [](const Args& a, std::string& error) -> ScriptAction {
               const auto dx = parseDecimal(a[1]);
               if (!dx) return refuse(error, "move DX needs a number of pixels, got " + inQuotes(a[1]));
               const auto dy = parseDecimal(a[2]);
               if (!dy) return refuse(error, "move DY needs a number of pixels, got " + inQuotes(a[2]));
               double duration = kDefaultDragSeconds;
               if (a.size() == 4) {
                 const auto s = seconds(a[3]);
                 if (!s) return refuse(error, "move duration needs a number of seconds >= 0, got " + inQuotes(a[3]));
                 duration = *s;
               }
               const Vec2 by{static_cast<float>(*dx), static_cast<float>(*dy)};
               return [path = a[0], by, duration](ScriptRun& run) {
                 // The path only picks the finger here; the object's own position plays no part in
                 // the slide.
                 auto it = run.heldPointers().find(path);
                 if (it == run.heldPointers().end()) return run.fail(inQuotes(path) + " is not pressed");
                 Input& in = run.engine().input();
                 const Touch* t = in.touchById(it->second);
                 if (!t) return run.fail(inQuotes(path) + " is pressed by no finger on the screen");
                 // The slide starts from where the finger is now, so moves chain: a finger pressed
                 // at (100, 200), moved by 50 0 and then by 0 30, ends at (150, 230).
                 const Vec2 from = t->position;
                 // Rounds up to whole frames, with at least one. At a frame time of 0.1, a
                 // duration of 0.25 gives 2.5 and so 3 frames; a duration of 0 gives one frame
                 // that makes the full jump.
                 const int n = std::max(1, static_cast<int>(std::ceil(duration / run.frameTime())));
                 for (int i = 1; i <= n; ++i) {
                   // Each position is worked out from the start point, so rounding does not pile
                   // up over a long slide, and the last step has a fraction of 1 and reaches the
                   // full offset. Without the casts the whole-number division would give 0 until
                   // that last step.
                   const float f = static_cast<float>(i) / static_cast<float>(n);
                   in.queuePointerMove(it->second, {from.x + by.x * f, from.y + by.y * f});
                   run.frame();
                 }
                 return true;
               };
             }});
  // A whole gesture in one step. Its pointer is not entered among the held ones, so move and
  // release cannot reach it, and it can run while another finger is still pressed on the same
  // path.
  steps.add({"drag", "drag PATH DX DY [S]", 3, 4, 0, [](const Args& a, std::string& error) -> ScriptAction {
               const auto dx = parseDecimal(a[1]);
               if (!dx) return refuse(error, "drag DX needs a number of pixels, got " + inQuotes(a[1]));
               const auto dy = parseDecimal(a[2]);
               if (!dy) return refuse(error, "drag DY needs a number of pixels, got " + inQuotes(a[2]));
               double duration = kDefaultDragSeconds;
               if (a.size() == 4) {
                 const auto s = seconds(a[3]);
                 if (!s) return refuse(error, "drag duration needs a number of seconds >= 0, got " + inQuotes(a[3]));
                 duration = *s;
               }
               const Vec2 by{static_cast<float>(*dx), static_cast<float>(*dy)};
               return [path = a[0], by, duration](ScriptRun& run) {
                 const auto p = screenPoint(run, path);
                 if (!p) return false;
                 Input& in = run.engine().input();
                 const int id = run.newPointerId();
                 in.queuePointerDown(id, *p);
                 run.frame();
                 // Counts just the sliding frames; the press and the release add one each. At a
                 // frame time of 0.1, a drag of 0.25 seconds takes 3 + 2 = 5 frames, and a DX of
                 // 90 is sent as offsets of about 30, 60 and 90.
                 const int n = std::max(1, static_cast<int>(std::ceil(duration / run.frameTime())));
                 for (int i = 1; i <= n; ++i) {
                   const float t = static_cast<float>(i) / static_cast<float>(n);
                   in.queuePointerMove(id, {p->x + by.x * t, p->y + by.y * t});
                   run.frame();
                 }
                 // Lifts at the full offset, the same point as the last move, so the release adds
                 // no motion of its own.
                 in.queuePointerUp(id, {p->x + by.x, p->y + by.y});
                 run.frame();
                 return true;
               };
             }});
  steps.add({"key", "key NAME", 1, 1, {}, [](const Args& a, std::string& error) -> ScriptAction {
               // An unknown name is refused while preparing, with the list of valid ones, so a
               // misspelling is not found halfway through a run.
               if (!isKeyName(a[0]))
                 return refuse(error, "key: no key is named " + inQuotes(a[0]) + " (keys: " + keyNameList() + ")");
               return [key = a[0]](ScriptRun& run) {
                 Input& in = run.engine().input();
                 // Down and up get a frame each, as in tap, so a frame runs while the key is held.
                 in.queueKeyDown(key);
                 run.frame();
                 in.queueKeyUp(key);
                 run.frame();
                 return true;
               };
             }});
  steps.add(
      {"gamepad-axis", "gamepad-axis AXIS VALUE", 2, 2, {}, [](const Args& a, std::string& error) -> ScriptAction {
         if (!isGamepadAxisName(a[0]))
           return refuse(error, "gamepad-axis: no gamepad axis is named " + inQuotes(a[0]) +
                                    " (leftx, lefty, rightx, righty, lefttrigger, righttrigger)");
         const auto v = parseDecimal(a[1]);
         if (!v || *v < -1 || *v > 1)
           return refuse(error, "gamepad-axis needs a value from -1 to 1, got " + inQuotes(a[1]));
         // Held like a stick is held: until the script moves it again.
         return [axis = a[0], v = static_cast<float>(*v)](ScriptRun& run) {
           // The step runs no frame itself. The value waits for the next step that does, so two
           // axes can be set one after the other for the same frame.
           run.engine().input().setGamepadAxis(axis, v);
           return true;
         };
       }});
  steps.add(
      {"gamepad-button", "gamepad-button BUTTON", 1, 1, {}, [](const Args& a, std::string& error) -> ScriptAction {
         if (!isGamepadButtonName(a[0]))
           return refuse(error, "gamepad-button: no gamepad button is named " + inQuotes(a[0]) +
                                    " (a, b, x, y, start, back, dpup...)");
         return [button = a[0]](ScriptRun& run) {
           Input& in = run.engine().input();
           // Unlike an axis, a button is let go within the step: one frame runs after the press
           // and one after the release.
           in.queueGamepadButton(button, true);
           run.frame();
           in.queueGamepadButton(button, false);
           run.frame();
           return true;
         };
       }});
  steps.add({"call", "call PATH COMPONENT OPERATION [ARG...]", 3, ScriptStepDef::kAnyCount, 0,
             [](const Args& a, std::string& error) -> ScriptAction {
               if (a[1].empty() || a[2].empty()) return refuse(error, "call needs a component and an operation");
               return [a](ScriptRun& run) {
                 // Object, component and operation are looked up when the step runs, because what
                 // is present depends on the scene open at that moment.
                 SceneObject* o = run.object(a[0]);
                 if (!o) return false;
                 Component* c = o->findComponent(a[1]);
                 if (!c) return run.fail(inQuotes(a[0]) + " has no " + a[1]);
                 const OperationInfo* op = c->type().operation(a[2]);
                 if (!op) return run.fail(a[1] + " has no operation " + a[2]);
                 // Everything after the operation name goes to the operation. The registered
                 // minimum of three words keeps begin() + 3 inside the vector; with exactly three
                 // words the argument list is empty.
                 std::vector<std::string> args(a.begin() + 3, a.end());
                 // An error thrown as a std::exception becomes a failed step that carries its
                 // text, instead of leaving the action as an exception.
                 try {
                   op->call(*c, args);
                 } catch (const std::exception& e) {
                   return run.fail(a[1] + "." + a[2] + ": " + e.what());
                 }
                 return true;
               };
             }});
}

void addPrefSteps(ScriptStepRegistry& steps) {
  steps.add({"set-pref",
             "set-pref KEY int|float|string VALUE",
             3,
             3,
             {},
             [](const Args& a, std::string& error) -> ScriptAction {
               if (a[0].empty()) return refuse(error, "set-pref needs a key");
               const auto type = parsePrefType(a[1]);
               if (!type) return refuse(error, "set-pref type must be int, float or string, got " + inQuotes(a[1]));
               PrefValue value;
               // The text becomes a typed value here, so the action has no parsing left to do and
               // cannot fail on a bad value.
               if (auto e = parsePrefValue(*type, a[2], value)) return refuse(error, "set-pref " + *e);
               return [key = a[0], value](ScriptRun& run) {
                 PrefsStore& prefs = run.engine().prefs();
                 // The store remembers a kind for each key, which expect-pref reads back to choose
                 // its getter, so the setter has to match the type the script named.
                 switch (value.type) {
                   case PrefType::Int: prefs.setInt(key, value.intValue); break;
                   case PrefType::Float: prefs.setFloat(key, value.floatValue); break;
                   case PrefType::String: prefs.setString(key, value.text); break;
                 }
                 return true;
               };
             }});
  steps.add({"expect-pref", "expect-pref KEY VALUE", 2, 2, {}, [](const Args& a, std::string& error) -> ScriptAction {
               if (a[0].empty()) return refuse(error, "expect-pref needs a key");
               return [key = a[0], want = a[1]](ScriptRun& run) {
                 PrefsStore& prefs = run.engine().prefs();
                 // Asked before any getter: an absent key fails whatever value is expected, so it
                 // cannot pass as some default. The kind then picks the getter that matches the
                 // stored value.
                 const auto kind = prefs.kindOf(key);
                 if (!kind) return run.fail(inQuotes(key) + " is absent, expected " + want);
                 const std::string actual = *kind == PrefsStore::Kind::Int     ? std::to_string(prefs.getInt(key))
                                            : *kind == PrefsStore::Kind::Float ? formatFloat(prefs.getFloat(key))
                                                                               : prefs.getString(key);
                 // Uses the same comparison as expect does for its = operator, not a plain string
                 // match.
                 if (!compareValues(actual, CompareOp::Equal, want).holds)
                   return run.fail(inQuotes(key) + " is " + actual + ", expected " + want);
                 return true;
               };
             }});
  steps.add({"expect-absent", "expect-absent KEY", 1, 1, {}, [](const Args& a, std::string& error) -> ScriptAction {
               if (a[0].empty()) return refuse(error, "expect-absent needs a key");
               return [key = a[0]](ScriptRun& run) {
                 if (run.engine().prefs().hasKey(key)) return run.fail(inQuotes(key) + " exists");
                 return true;
               };
             }});
}

// What `expect` and `until` read and compare: the value now, whether the comparison holds, or
// why it cannot be read (the object or field is not there yet).
struct FieldCheck {
  // Stays false whenever problem is set, so a caller may test this alone, as until does.
  bool holds = false;
  // Filled once the field has been read; empty when the object or field was not found.
  std::string actual;
  std::optional<std::string> problem;
};

// Prepares the reading that expect and until share. An empty function means that error has been
// set, and both callers turn it into an empty action. It reads a[0] to a[4] as path, component,
// field, operator and value, so a caller must register at least five arguments.
std::function<FieldCheck(ScriptRun&)> prepareFieldCheck(const char* step, const Args& a, std::string& error) {
  if (a[1].empty() || a[2].empty()) {
    error = std::string(step) + " needs a component and a field";
    return {};
  }
  const auto op = parseCompareOp(a[3]);
  if (!op) {
    error = std::string(step) + " operator must be one of = != < <= > >=, got " + inQuotes(a[3]);
    return {};
  }
  // An ordering against a word can never hold: catch it before the run, not at the end.
  const bool ordering = *op != CompareOp::Equal && *op != CompareOp::NotEqual;
  // For example, > with the word ten is refused here, while = with the same word is accepted, as =
  // and != do not need a number.
  if (ordering && !parseDecimal(a[4])) {
    error = std::string(step) + " " + std::string(compareOpText(*op)) + " needs a number, got " + inQuotes(a[4]);
    return {};
  }
  return [path = a[0], component = a[1], field = a[2], want = a[4], op = *op](ScriptRun& run) {
    FieldCheck out;
    // Uses findScriptPath and not run.object, so a missing object comes back as a problem in the
    // result. That lets until keep waiting for an object that appears later.
    SceneObject* o = findScriptPath(run.engine().scene(), path);
    if (!o) {
      out.problem = "no object " + inQuotes(path) + " in scene " + inQuotes(run.engine().scene().name());
      return out;
    }
    const auto v = readScriptValue(*o, component, field);
    if (!v) {
      out.problem = inQuotes(path) + " has no readable " + component + " " + field;
      return out;
    }
    const Comparison c = compareValues(*v, op, want);
    out.actual = *v;
    // A comparison that cannot be made counts as not holding, and its error takes the place of the
    // usual mismatch message.
    if (c.error) out.problem = *c.error;
    out.holds = c.holds && !c.error;
    return out;
  };
}

void addCheckSteps(ScriptStepRegistry& steps) {
  steps.add({"expect-scene", "expect-scene NAME", 1, 1, {}, [](const Args& a, std::string& error) -> ScriptAction {
               if (a[0].empty()) return refuse(error, "expect-scene needs a scene name");
               return [name = a[0]](ScriptRun& run) {
                 const std::string& now = run.engine().scene().name();
                 if (now != name) return run.fail("the scene is " + inQuotes(now) + ", expected " + inQuotes(name));
                 return true;
               };
             }});
  // One loop registers both steps. Each lambda copies want, so the steps keep their own expected
  // state after the loop ends. The failure message names the opposite of want, because that is the
  // state that was found.
  for (const bool want : {true, false}) {
    steps.add({want ? "expect-active" : "expect-inactive", want ? "expect-active PATH" : "expect-inactive PATH", 1, 1,
               0, [want](const Args& a, std::string&) -> ScriptAction {
                 return [path = a[0], want](ScriptRun& run) {
                   SceneObject* o = run.object(path);
                   if (!o) return false;
                   // This is the value that expect reads as SceneObject active; the object's own
                   // switch is read separately as activeSelf.
                   if (o->activeInHierarchy() != want)
                     return run.fail(inQuotes(path) + " is " + (want ? "inactive" : "active"));
                   return true;
                 };
               }});
  }
  steps.add({"expect-text", "expect-text PATH TEXT", 2, 2, 0, [](const Args& a, std::string&) -> ScriptAction {
               return [path = a[0], want = a[1]](ScriptRun& run) {
                 SceneObject* o = run.object(path);
                 if (!o) return false;
                 const Text* t = o->getComponent<Text>();
                 if (!t) return run.fail(inQuotes(path) + " has no Text");
                 // The whole text must match exactly, case and spaces included. The step expect
                 // compares through compareValues instead.
                 if (t->text != want)
                   return run.fail("the text is " + inQuotes(t->text) + ", expected " + inQuotes(want));
                 return true;
               };
             }});
  steps.add({"expect-sound", "expect-sound CLIP", 1, 1, {}, [](const Args& a, std::string&) -> ScriptAction {
               // Each check takes what started before it, so two checks of one clip need two starts.
               return [clip = a[0]](ScriptRun& run) {
                 // Takes the starts of every clip, not just the one asked for. With horn and click
                 // both started, a check for horn takes both, and a check for click after it fails
                 // unless click starts again.
                 std::vector<std::string> started = AudioMixer::of(run.engine()).takeStarted();
                 if (std::find(started.begin(), started.end(), clip) != started.end()) return true;
                 std::string names;
                 for (const std::string& s : started) names += (names.empty() ? "" : ", ") + s;
                 return run.fail("no sound " + inQuotes(clip) + " started since the last expect-sound (started: " +
                                 (names.empty() ? "none" : names) + ")");
               };
             }});
  steps.add({"expect-log", "expect-log TEXT", 1, 1, {}, [](const Args& a, std::string&) -> ScriptAction {
               return [text = a[0]](ScriptRun& run) {
                 if (!run.engine().log().contains(text)) return run.fail("no log line contains " + inQuotes(text));
                 return true;
               };
             }});
  steps.add({"expect", "expect PATH COMPONENT FIELD OP VALUE", 5, 5, 0,
             [](const Args& a, std::string& error) -> ScriptAction {
               auto check = prepareFieldCheck("expect", a, error);
               if (!check) return {};
               return [a, check](ScriptRun& run) {
                 // A missing object fails the step at once here, which leaves the check to report
                 // an unreadable field, a failed comparison or a mismatch.
                 if (!run.object(a[0])) return false;
                 const FieldCheck c = check(run);
                 if (c.problem) return run.fail(*c.problem);
                 if (!c.holds)
                   return run.fail(a[1] + " " + a[2] + " is " + c.actual + ", expected " + a[3] + " " + a[4]);
                 return true;
               };
             }});
  steps.add({"until", "until PATH COMPONENT FIELD OP VALUE [TIMEOUT_S]", 5, 6, 0,
             [](const Args& a, std::string& error) -> ScriptAction {
               auto check = prepareFieldCheck("until", a, error);
               if (!check) return {};
               double timeout = kDefaultUntilSceneTimeout;
               if (a.size() == 6) {
                 const auto t = parseDecimal(a[5]);
                 if (!t || !(*t > 0))
                   return refuse(error, "until timeout needs a number of seconds > 0, got " + inQuotes(a[5]));
                 timeout = *t;
               }
               // Real time, so a wait on a screen that stops game time still ends.
               return [a, check, timeout](ScriptRun& run) {
                 // The end is fixed once, before the first check, so the frames run while waiting
                 // count against it.
                 const double end = run.engine().time().unscaledTime() + timeout;
                 for (;;) {
                   // Checked before any frame is run, so a condition that already holds costs no
                   // time. A problem, such as an object not there yet, is waited out like a
                   // mismatch.
                   const FieldCheck c = check(run);
                   if (c.holds) return true;
                   // Tested after the check, so the value left by the last frame still counts.
                   // Starting at unscaled time 10 with a timeout of 2, the first check at 12 or
                   // later that does not hold ends the wait. A quit request or a stopped run ends
                   // it earlier, with the same message.
                   if (run.engine().time().unscaledTime() >= end || run.engine().quitRequested() || run.stopped())
                     return run.fail((c.problem
                                          ? *c.problem
                                          : a[1] + " " + a[2] + " is " + c.actual + ", not " + a[3] + " " + a[4]) +
                                     " after " + formatFloat(timeout) + " s");
                   run.frame();
                 }
               };
             }});
  steps.add({"print", "print PATH COMPONENT FIELD", 3, 3, 0, [](const Args& a, std::string& error) -> ScriptAction {
               if (a[1].empty() || a[2].empty()) return refuse(error, "print needs a component and a field");
               return [a](ScriptRun& run) {
                 SceneObject* o = run.object(a[0]);
                 if (!o) return false;
                 const auto v = readScriptValue(*o, a[1], a[2]);
                 if (!v) return run.fail(inQuotes(a[0]) + " has no readable " + a[1] + " " + a[2]);
                 // The endl flushes, so the line is out before the next step starts.
                 run.out() << a[0] << " " << a[1] << " " << a[2] << " = " << *v << std::endl;
                 return true;
               };
             }});
  steps.add({"print-asset", "print-asset KIND NAME [FIELD]", 2, 3, 0, [](const Args& a, std::string&) -> ScriptAction {
               // An omitted FIELD becomes an empty string, which is handed to readAssetText as it
               // is and leaves the field name out of the printed line.
               const std::string field = a.size() > 2 ? a[2] : std::string();
               // Game folders add asset kinds to the engine's registry, so the kind is known only there.
               return [a, field](ScriptRun& run) {
                 const AssetRegistry& kinds = run.engine().registry().assets();
                 // The kind is resolved before the asset, because the search needs the kind's C++
                 // type as well as the name. An unknown kind fails with the list of registered
                 // ones.
                 const AssetType* type = kinds.find(a[0]);
                 if (!type) {
                   std::string names;
                   for (const auto& t : kinds.all()) names += (names.empty() ? "" : ", ") + t->name;
                   return run.fail("no asset kind " + inQuotes(a[0]) + " (one of " + names + ")");
                 }
                 Asset* asset = run.engine().assets().find(type->cppType, a[1]);
                 if (!asset) return run.fail("no " + type->what + " named " + inQuotes(a[1]));
                 const auto v = readAssetText(*type, *asset, field);
                 if (!v) return run.fail(inQuotes(a[1]) + " has no readable " + field);
                 run.out() << a[0] << " " << a[1] << (field.empty() ? "" : " " + field) << " = " << *v << std::endl;
                 return true;
               };
             }});
}

}  // namespace

// The single entry point for the groups above and the placing steps; a new group has to be called
// from here for its steps to be registered.
void registerBuiltInSteps(ScriptStepRegistry& steps) {
  addRunSteps(steps);
  addInputSteps(steps);
  addPrefSteps(steps);
  addCheckSteps(steps);
  addPlacingSteps(steps);
}

// Reads one value as text. An empty result means that the component, field or part cannot be read,
// and the caller words the failure. SceneObject and Transform are answered by hand before the
// component lookup and never reach it; other names go through the fields and values registered for
// the component's type.
std::optional<std::string> readScriptValue(const SceneObject& o, const std::string& component,
                                           const std::string& field) {
  // Splits at the first dot: position.x gives the name position and the part x. Without a dot,
  // find returns npos, so the name is the whole text and the part stays empty.
  const std::string name = field.substr(0, field.find('.'));
  const std::string part = name.size() < field.size() ? field.substr(name.size() + 1) : std::string();
  auto vec3 = [&](Vec3 v) -> std::optional<std::string> {
    if (part.empty()) return formatVec(&v.x, 3);
    if (part == "x") return formatFloat(v.x);
    if (part == "y") return formatFloat(v.y);
    if (part == "z") return formatFloat(v.z);
    // An unknown part is unreadable and not zero, so position.w is reported as a problem instead
    // of being compared.
    return std::nullopt;
  };
  // Borrows vec3 with a z of 0, so a whole size is written with three numbers and its z part reads
  // as 0.
  auto vec2 = [&](Vec2 v) { return vec3({v.x, v.y, 0}); };
  if (component == "SceneObject") {
    if (name == "active") return o.activeInHierarchy() ? "true" : "false";
    if (name == "activeSelf") return o.activeSelf() ? "true" : "false";
    if (name == "name") return o.name;
    if (name == "tag") return o.tag;
    if (name == "layer") return std::to_string(o.layer);
    return std::nullopt;
  }
  if (component == "Transform") {
    Transform& t = o.transform();
    if (name == "position") return vec3(t.position());
    if (name == "localPosition") return vec3(t.localPosition());
    if (name == "eulerAngles") return vec3(t.eulerAngles());
    if (name == "localEulerAngles") return vec3(t.localEulerAngles());
    if (name == "localScale") return vec3(t.localScale());
    // These names exist just for user-interface elements; on an object without a RectTransform
    // they are unreadable.
    if (RectTransform* rt = o.rectTransform()) {
      if (name == "anchoredPosition") return vec2(rt->anchoredPosition());
      if (name == "size") return vec2(rt->size());
      if (name == "sizeDelta") return vec2(rt->sizeDelta());
    }
    return std::nullopt;
  }
  Component* c = o.findComponent(component);
  if (!c) return std::nullopt;
  // A registered field is tried before a registered value, so it wins if both have the same name.
  // The part is passed on for readFieldText to resolve.
  if (const FieldInfo* f = c->type().field(name)) return readFieldText(*c, *f, part);
  // A value is worked out by a function, like interstitial in InterstitialAD, and has no parts, so
  // a dotted name finds nothing here.
  if (const ValueInfo* v = c->type().value(name); v && part.empty()) return v->read(*c);
  return std::nullopt;
}

}  // namespace snow
