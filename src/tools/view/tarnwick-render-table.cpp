// tarnwick-render-table FILE [--hand N] [--step K] [--theme T] --out PNG
//                        [--width W] [--four-colour] [--after S] [--learning]
//                        [--white-text] [--hide-names M] [--no-animation]
// tarnwick-render-table --dump-images DIR
//
// Draws the replayer table of a session file at a hand and step to a PNG,
// as the Replayer tab shows it once its animations have ended: hand N
// (default 1), K clicks of the next action button from the start of the
// hand (default 0), theme T 0-3 (default 0). --after S lets S seconds of the
// table's timed steps pass first (the chips of the end of a hand), 0 to 600.
// A value out of its range is refused (exit status 2). Runs on
// the offscreen platform unless another is chosen. --no-animation draws the
// table as it is with animation off. --dump-images writes
// every picture of the four themes into DIR.

#include <QApplication>
#include <QImage>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/CForms.h"
#include "replayer/ReplayerSession.h"
#include "replayer/Scheduler.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableArt.h"
#include "replayer/view/TableScene.h"
#include "settings/Theme.h"

using namespace tarnwick::replayer;

namespace {

int usage() {
  std::fputs(
      "usage: tarnwick-render-table FILE [--hand N] [--step K] [--theme T] --out PNG\n"
      "                             [--width W] [--four-colour] [--after S] [--learning]\n"
      "                             [--white-text] [--hide-names M] [--no-animation]\n"
      "       tarnwick-render-table --dump-images DIR\n",
      stderr);
  return 2;
}

// An integer from `low` to `high`; the option's name in the message otherwise.
bool readInt(const char* option, const char* text, int low, int high, int& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end || errno == ERANGE || v < low || v > high) {
    std::fprintf(stderr, "tarnwick-render-table: %s takes a whole number from %d to %d, not %s\n",
                 option, low, high, text);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

// Seconds of the table's timed steps: the end of a hand's chips take a few,
// and every second more costs the clock's steps through it.
constexpr double kMaxAfterSeconds = 600;

bool readSeconds(const char* text, double& out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (end == text || *end || errno == ERANGE || !std::isfinite(v) || v < 0 ||
      v > kMaxAfterSeconds) {
    std::fprintf(stderr, "tarnwick-render-table: --after takes seconds from 0 to %g, not %s\n",
                 kMaxAfterSeconds, text);
    return false;
  }
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // "--after 0.5" and the table's texts in one form, whatever the language.
  tarnwick::useCFormsForNumbersAndDates();
  std::string file, out, dump;
  int hand = 1, step = 0, theme = 0, width = 1464, hideNames = 0;
  double after = 0;
  bool fourColour = false, learning = false, white = false, animate = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--hand" && more) {
      if (!readInt("--hand", argv[++i], 1, 1000000, hand)) return usage();
    } else if (a == "--step" && more) {
      if (!readInt("--step", argv[++i], 0, 1000000, step)) return usage();
    } else if (a == "--theme" && more) {
      if (!readInt("--theme", argv[++i], 0, tarnwick::kThemeCount - 1, theme)) return usage();
    } else if (a == "--width" && more) {
      if (!readInt("--width", argv[++i], 100, 8000, width)) return usage();
    } else if (a == "--hide-names" && more) {
      if (!readInt("--hide-names", argv[++i], 0, 2, hideNames)) return usage();
    } else if (a == "--after" && more) {
      if (!readSeconds(argv[++i], after)) return usage();
    } else if (a == "--out" && more) {
      out = argv[++i];
    } else if (a == "--dump-images" && more) {
      dump = argv[++i];
    } else if (a == "--four-colour") {
      fourColour = true;
    } else if (a == "--learning") {
      learning = true;
    } else if (a == "--white-text") {
      white = true;
    } else if (a == "--no-animation") {
      animate = false;
    } else if (!a.empty() && a[0] != '-' && file.empty()) {
      file = a;
    } else {
      return usage();
    }
  }
  if (!dump.empty()) {
    const TableArt art;
    if (!art.dump(QString::fromStdString(dump))) {
      std::fprintf(stderr, "tarnwick-render-table: could not write the pictures to %s\n", dump.c_str());
      return 1;
    }
    std::printf("%zu pictures written to %s\n", art.size(), dump.c_str());
    return 0;
  }
  if (file.empty() || out.empty()) return usage();

  LoadError error = LoadError::None;
  std::shared_ptr<const tarnwick::SessionFile> session = readSessionFileForReplay(file, &error);
  if (!session) {
    std::fprintf(stderr, "tarnwick-render-table: %s: %s\n", file.c_str(), loadErrorText(error));
    return 1;
  }
  FakeScheduler clock;
  ReplayerPaneHost host;
  host.sessionTotalCount = [] { return 1; };
  ReplayerPane pane(host, nullptr, &clock);
  pane.setEquitySynchronous(true);
  pane.scene().setInstant(true);
  TableSettings settings;
  settings.theme = theme;
  settings.fourColourSuits = fourColour;
  settings.learningMode = learning;
  settings.allWhite = white;
  settings.hideNames = hideNames;
  settings.animate = animate;
  pane.setSettings(settings);
  if (!pane.showSession(session)) {
    std::fprintf(stderr, "tarnwick-render-table: %s cannot be shown\n", file.c_str());
    return 1;
  }
  // The welcome banner has gone.
  clock.advance(6.0);
  if (!pane.goToStep(hand, step)) {
    std::fprintf(stderr, "tarnwick-render-table: %s has no hand %d step %d\n", file.c_str(), hand,
                 step);
    return 1;
  }
  // The flashes and highlights of the step end; then the time asked for.
  clock.advance(1.0 + after);
  pane.flush();
  pane.scene().finishAnimations();
  const QImage image = pane.render(width);
  if (!image.save(QString::fromStdString(out), "PNG")) {
    std::fprintf(stderr, "tarnwick-render-table: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
