/*
 * Adds two script steps that place or turn one scene object relative to another. Each step's first
 * function runs while the script is parsed: it checks the argument count, converts the numbers and
 * returns an action holding copies of them, or an empty action with `error` set. The action looks
 * both objects up by path when it runs, and returns false if either is absent then.
 */
#include "app/placing_steps.h"

#include <array>

#include "app/script.h"
#include "platform/in_quotes.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"

namespace snow {
namespace {

using Args = std::vector<std::string>;

/// Numbers from `args` from index `from` on (as many as there are), or an error naming the first bad one.
bool numbers(const Args& args, std::size_t from, std::array<float, 4>& out, std::string& error) {
  // `out` has room for four numbers, so callers check the count first: six arguments read from
  // index 2 fill v[0] to v[3]. Slots without an argument keep the caller's zero.
  for (std::size_t i = from; i < args.size(); ++i) {
    const auto v = parseDecimal(args[i]);
    if (!v) {
      error = inQuotes(args[i]) + " is not a number";
      return false;
    }
    out[i - from] = static_cast<float>(*v);
  }
  return true;
}

}  // namespace

void addPlacingSteps(ScriptStepRegistry& steps) {
  steps.add(
      {"place", "place PATH TARGET [X Y Z [YAW]]", 2, 6, 0, [](const Args& a, std::string& error) -> ScriptAction {
         std::array<float, 4> v{};
         // The registered range of 2 to 6 would let 3 or 4 arguments through, which is an
         // incomplete offset.
         if (a.size() != 2 && a.size() != 5 && a.size() != 6) {
           error = "place needs an offset of three numbers, and then a yaw or nothing";
           return {};
         }
         if (!numbers(a, 2, v, error)) return {};
         // The object, its body at rest, at the offset in the target's space, facing as
         // the target faces turned by the yaw.
         return [a, v](ScriptRun& run) {
           SceneObject* o = run.object(a[0]);
           SceneObject* t = run.object(a[1]);
           if (!o || !t) return false;
           const Vec3 at = t->transform().transformPoint({v[0], v[1], v[2]});
           const Quat turn = t->transform().rotation() * Quat::euler({0, v[3], 0});
           // An object with a live body is moved through that body; the transform is set directly
           // only when there is none.
           if (Rigidbody* body = o->getComponent<Rigidbody>(); body && body->hasBody()) {
             body->setPosition(at);
             body->setRotation(turn);
             body->setVelocity({});
             body->setAngularVelocity({});
           } else {
             o->transform().setPosition(at);
             o->transform().setRotation(turn);
           }
           return true;
         };
       }});
  steps.add({"aim", "aim PATH TARGET [X Y Z]", 2, 5, 0, [](const Args& a, std::string& error) -> ScriptAction {
               std::array<float, 4> v{};
               if (a.size() != 2 && a.size() != 5) {
                 error = "aim needs a point of three numbers or none";
                 return {};
               }
               if (!numbers(a, 2, v, error)) return {};
               return [a, v](ScriptRun& run) {
                 SceneObject* o = run.object(a[0]);
                 SceneObject* t = run.object(a[1]);
                 if (!o || !t) return false;
                 // With no numbers given, v is all zero and the point is the target's own origin.
                 o->transform().lookAt(t->transform().transformPoint({v[0], v[1], v[2]}));
                 return true;
               };
             }});
}

}  // namespace snow
