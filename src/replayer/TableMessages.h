#pragma once

// The replayer table's messages: the status line (erased after six seconds
// once there are sessions, which also clears the other panes' messages),
// the banner message (shown at every hand unless it is a final table, and
// erased on a timer when asked), the playback message that slides in for
// two seconds, and the welcome banner, which fades in at start-up and out
// once the first session is there (then the HUD may show again).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "replayer/TablePart.h"

namespace tarnwick::replayer {

// What the table asks of the rest of the program.
struct TableHost {
  // The sessions in the session list (the status line stays while there is
  // none; the welcome banner waits for the first).
  std::function<int()> sessionTotalCount;
  // The four other panes' two-line messages (both empty: cleared).
  std::function<void(const std::string&, const std::string&)> paneMessages;
  // The welcome banner is gone: the HUD may show again.
  std::function<void()> unHideHUD;
};

class TableMessages : private TablePart {
 public:
  // The status line and banner texts are written to `extras`, each change
  // bumping `extrasRevision`.
  TableMessages(const TablePart& table, TableHost host, TableExtras& extras,
                uint64_t& extrasRevision)
      : TablePart(table), host_(std::move(host)), extras_(extras),
        extras_revision_(extrasRevision) {}
  ~TableMessages();
  TableMessages(const TableMessages&) = delete;
  TableMessages& operator=(const TableMessages&) = delete;

  void showWelcomeBannerLayer();
  void setTableMessage(const std::string& text);
  // The banner message (shown at every hand unless it is a final table);
  // empty erases it.
  void setTableBannerMessage(const std::string& text);
  void startEraseBannerTimer();
  const std::string& bannerMessage() const { return banner_message_; }
  void showPlaybackMessage(const std::string& text);

 private:
  void hideWelcomeBannerLayer();
  void eraseTableMessage();
  void eraseBannerMessage();
  void hidePlaybackMessage();
  void touchExtras() { ++extras_revision_; }

  TableHost host_;
  TableExtras& extras_;
  uint64_t& extras_revision_;
  std::string banner_message_;
  Scheduler::Handle welcome_banner_timer_ = 0, message_erase_timer_ = 0, banner_erase_timer_ = 0,
                    playback_message_timer_ = 0;
};

}  // namespace tarnwick::replayer
