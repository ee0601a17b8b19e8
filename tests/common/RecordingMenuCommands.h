// A menu command receiver for tests: records the name of every command the
// menus hand on, in order, and answers whether the main window is active.

#pragma once

#include <string>
#include <vector>

#include "shell/view/MenuBar.h"

namespace tarnwick::testing {

// Defines an override that records its own name as text, so RECORD(quit) makes quit() append
// "quit". The `override` stops the build when MenuCommands has no matching virtual function.
#define RECORD(name) \
  void name() override { calls.push_back(#name); }

// A command's position in `calls` is its place in the order of arrival. settheme takes an argument
// and is written out by hand, recording for example "settheme 2". A pure virtual added to
// MenuCommands needs an override here too, or the class can't be instantiated.
class RecordingMenuCommands : public MenuCommands {
 public:
  RECORD(newfiles)
  RECORD(newfolder)
  RECORD(savecurrenthand)
  RECORD(savecurrentsession)
  RECORD(printwindow)
  RECORD(saveskippedsessions)
  RECORD(rebuildskipped)
  RECORD(rebuild)
  RECORD(showpreferences)
  RECORD(quit)
  void settheme(int id) override { calls.push_back("settheme " + std::to_string(id)); }
  RECORD(togglefourcolorsuits)
  RECORD(keyanimateplaybackpressed)
  RECORD(togglelearningmode)
  RECORD(settextchatdrawer)
  RECORD(showOrHidePlaybackControls)
  RECORD(toggleHideHeroName)
  RECORD(toggleHideAllNames)
  RECORD(keyplaypausepressed)
  RECORD(keystarthandpressed)
  RECORD(keyprevactionpressed)
  RECORD(keynextactionpressed)
  RECORD(keyprevstreetpressed)
  RECORD(keynextstreetpressed)
  RECORD(keyendhandpressed)
  RECORD(keyprevhandpressed)
  RECORD(keynexthandpressed)
  RECORD(keyprevsessionpressed)
  RECORD(keynextsessionpressed)
  RECORD(keylastlivehandpressed)
  RECORD(toggleHUD)
  RECORD(toggleHUDcontrolPanel)
  RECORD(toggleHUDonPlayback)
  RECORD(togglegrayhudtext)
  RECORD(miniaturizewindow)
  RECORD(deminiaturizewindow)
  RECORD(closewindow)
  RECORD(showmainwindow)
  RECORD(playbackpane)
  RECORD(sessionpane)
  RECORD(statisticspane)
  RECORD(analysispane)
  RECORD(resultspane)
  RECORD(sendfeedback)
  bool mainWindowIsActive() const override { return mainActive; }

  // Grows until the test clears it; nothing here does.
  std::vector<std::string> calls;
  // What mainWindowIsActive() answers; a test sets it to false to play an inactive main window.
  bool mainActive = true;
};

#undef RECORD

}  // namespace tarnwick::testing
