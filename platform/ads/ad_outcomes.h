#pragma once
// How the local ad service's next loads and showings end, as a script or the command line
// sets them: "loads" or "fails-to-load", and "rewards", "closes-early" or "shows-nothing".
#include <optional>
#include <string>
#include <string_view>

namespace snow {

/// What a shown ad does.
enum class AdShowOutcome {
  Rewards,       ///< plays to its end (a rewarded video then pays)
  ClosesEarly,   ///< the viewer closes it before its end: no reward
  ShowsNothing,  ///< the show call is swallowed: no panel, no event
};

struct AdOutcomes {
  bool loads = true;
  AdShowOutcome show = AdShowOutcome::Rewards;
};

/// The words, for messages and help texts.
inline constexpr const char* kAdOutcomeWords = "loads, fails-to-load, rewards, closes-early, shows-nothing";

/// Applies one word; the message names a word that is none of them.
std::optional<std::string> applyAdOutcome(AdOutcomes& outcomes, std::string_view word);
/// Applies a comma-separated list ("fails-to-load" or "loads,closes-early"); later words win.
std::optional<std::string> applyAdOutcomes(AdOutcomes& outcomes, std::string_view list);
/// "loads,rewards": the words that give these outcomes.
std::string adOutcomeWords(const AdOutcomes& outcomes);

}  // namespace snow
