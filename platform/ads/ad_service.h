#pragma once
// A local stand-in for the advertising service: start-up with an application identifier,
// interstitial ads and the shared rewarded-video object. Loading takes a short wait; a shown ad
// puts a panel with a countdown over the scene, which the viewer watches to its end or closes;
// the outcomes are settable (ad_outcomes.h). Events are raised on a worker thread, as a network
// service's would be, and reach the game through the engine's main-thread queue, so listeners
// are only ever called on the main thread; one whose listener has gone is dropped and logged.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_outcomes.h"
#include "platform/ref.h"
#include "platform/services.h"

namespace snow {

class Engine;
class SceneObject;
class Image;
class Text;
class AdService;

/// What a rewarded video's listener hears; any of them may be empty.
struct RewardedVideoEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failedToLoad;
  std::function<void()> opening, started;
  /// Reward type and amount as the service reports them.
  std::function<void(const std::string& type, double amount)> rewarded;
  std::function<void()> closed, leftApplication;
};

/// What an interstitial's listener hears; any of them may be empty.
struct InterstitialEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failedToLoad;
  std::function<void()> opening, closed, leftApplication;
};

/// Where one ad object is in its cycle.
struct AdSlot {
  enum class State { Idle, Loading, Loaded, Showing };
  State state = State::Idle;
  double due = 0;  ///< real time the load ends
};

/// The service's single shared rewarded-video object. Every listener hears its loads; the
/// events of a showing go to the listener that asked for it alone, so a reward is paid once.
class RewardedVideo {
 public:
  /// Registers handlers until `unsubscribe(id)`.
  int subscribe(RewardedVideoEvents events);
  void unsubscribe(int id);
  /// Starts loading for `adUnit`; while one loads, nothing new; when one is ready, it is
  /// reported ready again (a listener of a new scene has not heard it).
  void load(const std::string& adUnit);
  bool isLoaded() const { return slot_.state == AdSlot::State::Loaded; }
  bool isShowing() const { return slot_.state == AdSlot::State::Showing; }
  /// Shows the ready video for listener `viewer`; false when none is ready.
  bool show(int viewer);

 private:
  friend class AdService;
  explicit RewardedVideo(AdService& service) : service_(service) {}
  AdService& service_;
  AdSlot slot_;
  std::map<int, RewardedVideoEvents> listeners_;
  int nextId_ = 1;
};

/// One interstitial ad object (a new one replaces the previous for each request).
class InterstitialAd {
 public:
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;
  void subscribe(InterstitialEvents events);
  void load();
  bool isLoaded() const;
  bool show();
  const std::string& adUnit() const;

  /// What posted events reach; it goes with the object, so a late event finds nobody.
  struct Shared {
    std::string adUnit;
    InterstitialEvents events;
    AdSlot slot;
  };

 private:
  friend class AdService;
  InterstitialAd(AdService& service, std::string adUnit);
  AdService& service_;
  std::shared_ptr<Shared> shared_;
};

/// Seconds of real (unscaled engine) time each stage takes.
struct AdTiming {
  float load = 0.5f;
  /// An ad's full length: its countdown.
  float show = 5.0f;
  /// When the "closes-early" viewer closes it.
  float closeEarly = 1.5f;
};
/// The engine service.
class AdService : public Service {
 public:
  using Timing = AdTiming;
  explicit AdService(Engine& engine) : AdService(engine, Timing{}) {}
  AdService(Engine& engine, Timing timing);
  ~AdService() override;

  /// Start-up with the application's identifier (logged; loads work either way, as a test ad's do).
  void start(const std::string& appId);
  bool started() const { return !appId_.empty(); }
  const std::string& appId() const { return appId_; }

  void setOutcomes(AdOutcomes o) { outcomes_ = o; }
  const AdOutcomes& outcomes() const { return outcomes_; }
  const Timing& timing() const { return timing_; }

  RewardedVideo& rewardedVideo() { return rewarded_; }
  std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnit);

  bool isShowing() const { return showing_.has_value(); }
  /// Real seconds until the ad on show ends; 0 when none shows.
  float secondsLeft() const;
  /// The viewer closes the ad on show before its end (the panel's CLOSE): no reward.
  void closeShowing();
  /// The viewer follows the advertiser's link (the panel's LEARN MORE): the game hears that it
  /// is being left; the ad plays on.
  void leaveApplication();
  /// The ad's panel, while one shows in the scene.
  SceneObject* panel() const { return panel_.get(); }

  /// Ends the loads and showings that are due (their worker has posted before this frame's queue runs).
  void onFrameStart() override;
  /// Keeps the panel's countdown current.
  void onAfterUpdates() override;
  void shutdown() override;

  /// What a rewarded video reports.
  static constexpr const char* kRewardType = "coins";
  static constexpr double kRewardAmount = 10;
  static constexpr const char* kNoFillMessage = "No fill";

 private:
  friend class RewardedVideo;
  friend class InterstitialAd;
  struct Showing {
    bool rewardedVideo = false;
    std::weak_ptr<InterstitialAd::Shared> interstitial;
    int viewer = 0;
    double startedAt = 0, endsAt = 0, closesAt = 0;
  };
  void beginLoad(AdSlot& slot);
  /// Starts a showing; false when nothing is ready.
  bool beginShow(AdSlot& slot, Showing showing);
  void finishShow(bool watched);
  void finishLoad(AdSlot& slot, const std::function<void(bool loaded)>& raiseResult);
  /// Hands `deliver` to the main thread through a worker; `deliver` says whether a listener
  /// was still there, and when it was not, the event is logged as dropped.
  void raise(const std::string& what, std::function<bool()> deliver);
  void raiseRewarded(const std::string& what, std::vector<int> to,
                     std::function<void(const RewardedVideoEvents&)> event);
  void raiseInterstitial(const std::string& what, std::weak_ptr<InterstitialAd::Shared> to,
                         std::function<void(const InterstitialEvents&)> event);
  std::vector<int> allRewardedListeners() const;
  void openPanel(bool rewarded);
  void closePanel();

  Engine& engine_;
  Timing timing_;
  AdOutcomes outcomes_;
  std::string appId_;
  RewardedVideo rewarded_;
  std::vector<std::weak_ptr<InterstitialAd::Shared>> interstitials_;
  std::optional<Showing> showing_;
  Ref<SceneObject> panel_;
  Ref<Text> countdown_;
  Ref<Image> progress_;
  bool stopped_ = false;
};

}  // namespace snow
