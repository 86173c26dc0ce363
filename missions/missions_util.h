#pragma once
// Small helpers the mission components share.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ref.h"

namespace snow {

/// Like need(), for a field of `owner` that another component's moment finds missing: the log line
/// then names the owner too.
std::string fieldOf(const class Component& owner, const char* field);

}  // namespace snow

namespace snow {

class Component;
class Scene;

/// The first component of the class named `typeName` on an active object, in scene order, or
/// nullptr. For collaborators whose class another subsystem brings (review, lights, cameras).
Component* findFirstByName(const Scene& scene, std::string_view typeName);
/// Calls the declared operation `op` of `target`; false (logged) when it has none.
bool callOperation(Component& target, std::string_view op, const std::vector<std::string>& args = {});

}  // namespace snow
