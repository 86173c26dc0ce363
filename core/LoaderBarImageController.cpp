/*
 * Redraws a download bar from `progress` every frame: a pulsing caption, a percentage, the fill, a
 * scrolling stripe and a knob. The caption's authored colour is taken once on the first frame, and
 * later frames change only a copy's alpha, so the pulse never drifts from it.
 */
#include "core/LoaderBarImageController.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

namespace snow {

void LoaderBarImageController::describe(ClassBuilder<LoaderBarImageController>& b) {
  b.field("progress", &LoaderBarImageController::progress)
      .field("FillBar", &LoaderBarImageController::FillBar)
      .field("Stripe", &LoaderBarImageController::Stripe)
      .field("_rt", &LoaderBarImageController::_rt)
      .field("_knob", &LoaderBarImageController::_knob)
      .field("stripeSpeed", &LoaderBarImageController::stripeSpeed)
      .field("stripeSlider", &LoaderBarImageController::stripeSlider)
      .field("knobpos", &LoaderBarImageController::knobpos)
      .field("loaderInfo", &LoaderBarImageController::loaderInfo)
      .field("downloadingText", &LoaderBarImageController::downloadingText)
      .field("myc", &LoaderBarImageController::myc);
}

void LoaderBarImageController::onFirstFrame() { myc = downloadingText->color; }

void LoaderBarImageController::onFrame() {
  Color c = myc;
  // Alpha swings between 0.5 and 1, a full cycle taking two seconds of game time.
  c.a = pingPong(static_cast<float>(time().time()) * 0.5f, 0.5f) + 0.5f;
  downloadingText->color = c;
  downloadingText->text = progress < 1 ? "DOWNLOADING game content " +
                                             std::to_string(static_cast<int>(std::floor(progress * 250))) + "MB/250MB"
                                       : "DOWNLOAD COMPLETED!";
  progress = clamp01(progress);
  loaderInfo->text = std::to_string(static_cast<int>(std::floor(progress * 100)));
  stripeSlider += time().unscaledDeltaTime() * stripeSpeed;
  FillBar->setFillAmount(progress);
  _rt->setSizeDelta({progress * kBarWidth, kBarHeight});
  // The knob stops short of both ends: progress 0.05 gives 23.4 and is held at 50, progress 1
  // gives 468 and is held at 415.
  knobpos = std::clamp(progress * kBarWidth, kKnobMin, kKnobMax);
  _knob->setAnchoredPosition({knobpos, 0});
  // The sampled width grows with the bar, so the stripes keep their size instead of stretching.
  Stripe->setUvRect(stripeSlider, 0, progress, 1);
}

}  // namespace snow
