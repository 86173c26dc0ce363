/*
 * Reports a fault once per distinct subject, generation and call; a repeat returns false before
 * anything is stored or handed on.
 */
#include "platform/physics/fault_log.h"

namespace snow {

bool FaultLog::report(int subjectKind, uint32_t index, uint32_t generation, std::string_view what,
                      std::string message) {
  if (!seen_.emplace(subjectKind, index, generation, std::string(what)).second) return false;
  lines_.push_back(std::move(message));
  if (handler_) handler_(lines_.back());
  return true;
}

}  // namespace snow
