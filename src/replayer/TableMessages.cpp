// The replayer table's messages (see TableMessages.h).

#include "replayer/TableMessages.h"

#include <cmath>

#include "replayer/TableImages.h"

namespace tarnwick::replayer {

namespace {

using L = TableLayers::Transaction;

}  // namespace

// Each timer's work captures this object, so none may fire after it is gone; the scheduler belongs
// to the table and goes on without this part.
TableMessages::~TableMessages() {
  for (Scheduler::Handle* h : {&welcome_banner_timer_, &message_erase_timer_, &banner_erase_timer_,
                               &playback_message_timer_})
    cancelTimer(scheduler_, *h);
}

void TableMessages::showWelcomeBannerLayer() {
  layers_.setContents(layer::kWelcomeBanner, welcomeBannerName(settings_.theme));
  {
    L t(layers_, 1.0);
    layers_.setOpacity(layer::kWelcomeBanner, 1);
  }
  cancelTimer(scheduler_, welcome_banner_timer_);
  welcome_banner_timer_ = scheduler_.after(4.0, [this] { hideWelcomeBannerLayer(); });
}

void TableMessages::hideWelcomeBannerLayer() {
  cancelTimer(scheduler_, welcome_banner_timer_);
  // Without a session to count, the banner stays and the count is asked again in 2 seconds. With
  // the first check 4 seconds after showing, a session that comes at 5 seconds starts the fade at
  // 6.
  if (!host_.sessionTotalCount || host_.sessionTotalCount() < 1) {
    welcome_banner_timer_ = scheduler_.after(2.0, [this] { hideWelcomeBannerLayer(); });
    return;
  }
  {
    L t(layers_, 1.0);
    layers_.setOpacity(layer::kWelcomeBanner, 0);
  }
  if (host_.unHideHUD) host_.unHideHUD();
}

void TableMessages::setTableMessage(const std::string& text) {
  if (extras_.statusText != text) {
    extras_.statusText = text;
    touchExtras();
  }
  // With sessions, a repeat of the same text bumps no revision but starts the six seconds afresh.
  // With none, no timer is started.
  if (host_.sessionTotalCount && host_.sessionTotalCount() >= 1) {
    cancelTimer(scheduler_, message_erase_timer_);
    message_erase_timer_ = scheduler_.after(6.0, [this] {
      // The timer has fired, so its handle is spent; zeroed first, it is not cancelled again
      // inside eraseTableMessage.
      message_erase_timer_ = 0;
      eraseTableMessage();
    });
  }
}

void TableMessages::eraseTableMessage() {
  cancelTimer(scheduler_, message_erase_timer_);
  extras_.statusText.clear();
  touchExtras();
  if (host_.paneMessages) host_.paneMessages({}, {});
}

void TableMessages::setTableBannerMessage(const std::string& text) {
  banner_message_ = text;
  extras_.bannerText = text;
  touchExtras();
  // An empty text is already the erased state, so a pending erase has nothing left to do.
  if (text.empty()) cancelTimer(scheduler_, banner_erase_timer_);
}

void TableMessages::startEraseBannerTimer() {
  cancelTimer(scheduler_, banner_erase_timer_);
  banner_erase_timer_ = scheduler_.after(15.0, [this] {
    banner_erase_timer_ = 0;
    eraseBannerMessage();
  });
}

void TableMessages::eraseBannerMessage() {
  cancelTimer(scheduler_, banner_erase_timer_);
  banner_message_.clear();
  extras_.bannerText.clear();
  touchExtras();
}

void TableMessages::showPlaybackMessage(const std::string& text) {
  // The frame is 14 wider than the text's width in whole points: a text of 80.6 gets 80 + 14 = 94.
  const double w = std::floor(measure_(text, 10, false));
  layers_.setSize(layer::kMessageBorder, w + 14, layers_[layer::kMessageBorder].height);
  layers_.setString(layer::kMessageText, text);
  layers_.setOpacity(layer::kMessageText, 1);
  layers_.setOpacity(layer::kMessageBorder, 1);
  layers_.setPosition(layer::kMessageText, {kMessageTextX, layers_[layer::kMessageText].position.y});
  layers_.setPosition(layer::kMessageBorder,
                      {kMessageBorderX, layers_[layer::kMessageBorder].position.y});
  cancelTimer(scheduler_, playback_message_timer_);
  playback_message_timer_ = scheduler_.after(2.0, [this] {
    playback_message_timer_ = 0;
    hidePlaybackMessage();
  });
}

void TableMessages::hidePlaybackMessage() {
  layers_.setString(layer::kMessageText, "");
  layers_.setOpacity(layer::kMessageText, 0);
  layers_.setOpacity(layer::kMessageBorder, 0);
  // Besides being transparent, both layers are parked at x -100, from where showPlaybackMessage
  // brings them back to their places.
  layers_.setPosition(layer::kMessageText, {-100, layers_[layer::kMessageText].position.y});
  layers_.setPosition(layer::kMessageBorder, {-100, layers_[layer::kMessageBorder].position.y});
}

}  // namespace tarnwick::replayer
