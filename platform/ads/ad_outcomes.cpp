/*
 * Translates between outcome words and the AdOutcomes struct, in both directions. The list form
 * splits at commas and feeds each piece to the single-word form. A returned string is an error
 * message; nullopt means success.
 */
#include "platform/ads/ad_outcomes.h"

namespace snow {

std::optional<std::string> applyAdOutcome(AdOutcomes& outcomes, std::string_view word) {
  if (word == "loads") outcomes.loads = true;
  else if (word == "fails-to-load") outcomes.loads = false;
  else if (word == "rewards") outcomes.show = AdShowOutcome::Rewards;
  else if (word == "closes-early") outcomes.show = AdShowOutcome::ClosesEarly;
  else if (word == "shows-nothing") outcomes.show = AdShowOutcome::ShowsNothing;
  else return "unknown ad outcome \"" + std::string(word) + "\" (one of " + kAdOutcomeWords + ")";
  return std::nullopt;
}

std::optional<std::string> applyAdOutcomes(AdOutcomes& outcomes, std::string_view list) {
  // The words are applied to a copy, so "fails-to-load,oops" returns an error and leaves outcomes
  // as it was.
  AdOutcomes next = outcomes;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = list.find(',', start);
    // Pieces are taken as they stand: an empty list, a trailing comma or a space after a comma
    // gives a word that is refused.
    std::string_view word =
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (auto error = applyAdOutcome(next, word)) return error;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  outcomes = next;
  return std::nullopt;
}

std::string adOutcomeWords(const AdOutcomes& outcomes) {
  std::string out = outcomes.loads ? "loads," : "fails-to-load,";
  switch (outcomes.show) {
    case AdShowOutcome::Rewards: return out + "rewards";
    case AdShowOutcome::ClosesEarly: return out + "closes-early";
    case AdShowOutcome::ShowsNothing: return out + "shows-nothing";
  }
  return out;
}

}  // namespace snow
