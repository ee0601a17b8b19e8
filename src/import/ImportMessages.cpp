#include "import/ImportMessages.h"

#include <algorithm>
#include <vector>

namespace tarnwick {

namespace {

const char* plural(long n) { return n == 1 ? "" : "s"; }

}  // namespace

std::string newSessionsPromptText(int count, double seconds) {
  std::string text = std::to_string(count) + " new or updated session";
  text += count <= 1 ? " found.\n" : "s found.\n";
  const std::string it = count <= 1 ? "it" : "them";
  const long minutes = seconds > 0 ? static_cast<long>(seconds / 60) : 0;
  const long hours = minutes / 60;
  if (hours >= 1) {
    text += "Importing " + it + " may take more than ";
    text += hours == 1 ? std::string("an hour.\n") : std::to_string(hours) + " hours.\n";
  } else if (minutes >= 1) {
    text += "Importing " + it + " may take more than ";
    text += minutes == 1 ? std::string("a minute.\n") : std::to_string(minutes) + " minutes.\n";
  } else {
    text += "Importing " + it + " should take only a few seconds.";
  }
  return text;
}

std::string addingCountText(int done, int total) {
  return std::to_string(done) + " of " + std::to_string(total);
}

std::string remainingTimeText(long seconds) {
  if (seconds < 0) seconds = 0;
  long h = seconds / 3600;
  long m = (seconds % 3600) / 60;
  long s = seconds % 60;
  std::string text = "About";
  if (h > 0) {
    text += " " + std::to_string(h) + " hour" + plural(h);
    if (m > 0) text += " " + std::to_string(m) + " minute" + plural(m);
  } else {
    if (s > 55) {
      ++m;
      s = 0;
    }
    if (m > 0) text += " " + std::to_string(m) + " minute" + plural(m);
    // Seconds go up to the next step of five: 0-5 -> 5, 6-10 -> 10, ...
    const long step = std::max(5L, (s + 4) / 5 * 5);
    text += " " + std::to_string(step) + " seconds";
  }
  return text + " remaining";
}

std::string writeFaultText(WriteFault fault) {
  switch (fault) {
    case WriteFault::DiskFull:
      return "Importing stopped: the disk is full.\n"
             "Nothing is lost; the rest is imported once there is room again.";
    case WriteFault::ReadOnly:
      return "Importing stopped: the data folder cannot be written.\n"
             "Nothing is lost; the rest is imported once it can be written again.";
    case WriteFault::FolderMoved:
      return "Importing stopped: the data folder was moved or replaced while it was written.\n"
             "Nothing more was written at its place; start again to import into the folder "
             "there now.";
    case WriteFault::None: break;
  }
  return {};
}

std::string givenUpFilesText(int files) {
  return std::to_string(files) + " file" + plural(files) + " given up after two crashes";
}

std::string damagedStoresText(const std::vector<std::string>& damagedStores, bool headless) {
  if (damagedStores.empty()) return {};
  std::string text;
  for (const std::string& sentence : damagedStores) text += sentence + "\n";
  if (headless)
    return text + "Rebuild the database (Tarnwick's File menu, Rebuild Database...) to make it "
                  "again.";
  return text + "Rebuild the database (File menu) to make it again.";
}

namespace {

// A fault or damage is told after the counts, and in the panes instead of
// them: its first line, and its last.
void appendTrouble(EndOfImportMessage& out, const std::string& trouble) {
  if (trouble.empty()) return;
  if (!out.table)
    out.table = "\n" + trouble + "\n";
  else if (out.table->back() == '\n')
    *out.table += trouble + "\n";
  else
    *out.table += "\n" + trouble;
  out.paneLine1 = trouble.substr(0, trouble.find('\n'));
  out.paneLine2 = trouble.substr(trouble.rfind('\n') + 1);
}

}  // namespace

EndOfImportMessage endOfImportMessage(const EndOfImportInput& in) {
  const int n = in.newSessions, u = in.updatedSessions, k = in.skippedSessions,
            f = in.skippedFiles, g = in.givenUpFiles;
  std::vector<std::string> lines;
  std::string a, b;
  bool noneFound = false;
  if (n > 0) a = std::to_string(n) + " new session" + plural(n);
  // Sessions and files skipped are told as what they are; so are the files
  // given up after crashes.
  std::string files = f > 0 ? std::to_string(f) + " skipped file" + plural(f) : "";
  if (g > 0) files += (files.empty() ? "" : ", ") + givenUpFilesText(g);
  if (u > 0) {
    b = std::to_string(u) + " updated session" + plural(u);
    if (k > 0) b += ", " + std::to_string(k) + " skipped";
    if (!files.empty()) b += ", " + files;
  } else if (k > 0) {
    b = std::to_string(k) + " skipped session" + plural(k);
    if (!files.empty()) b += ", " + files;
  } else {
    b = files;
  }
  if (n == 0 && u == 0 && in.keyboardParse) {
    b = "No new or updated sessions";
    noneFound = true;
  }
  // A session found but not read yet is told as such, so that every
  // session found is told once.
  if (in.waitingSessions > 0)
    b += (b.empty() ? "" : ", ") + std::to_string(in.waitingSessions) + " session" +
         plural(in.waitingSessions) + " still being written";
  std::string c;
  if (!(n == 0 && u == 0 && in.updateParse && !in.keyboardParse))
    c = std::to_string(in.totalSessions) + " total session" + plural(in.totalSessions);

  EndOfImportMessage out;
  if (!a.empty() && !b.empty() && !c.empty()) {
    out.table = a + "\n" + b + "\n" + c;
  } else if (!a.empty() || !b.empty() || !c.empty()) {
    std::string t = "\n";
    for (const std::string* line : {&a, &b, &c})
      if (!line->empty()) t += *line + "\n";
    out.table = t;
  }
  if (out.table) {
    out.paneLine1 = a;
    if (u > 0 || noneFound) out.paneLine2 = b;
  }
  appendTrouble(out, writeFaultText(in.writeFault));
  appendTrouble(out, damagedStoresText(in.damagedStores));
  return out;
}

ImportEndPlan planEndOfImport(const ImportEndInput& in) {
  ImportEndPlan plan;
  const EndOfImportInput& c = in.counts;
  const bool found = c.newSessions > 0 || c.updatedSessions > 0;
  if (in.newSessionLimit) plan.clearFirstLaunchMessage = true;
  // Something skipped is told too: files a new layout made unreadable must
  // not go unnoticed; so is a write fault or a file given up after crashes,
  // whatever else is showing.
  const bool fault =
      c.writeFault != WriteFault::None || !c.damagedStores.empty() || c.givenUpFiles > 0;
  // A session passed over while its client is still writing its only hand
  // is told by an import the user waits for (the launch's, one asked for),
  // not at every tick of the timer while the hand is written.
  const bool waiting = c.waitingSessions > 0 && !c.updateParse;
  if (found || c.keyboardParse || c.skippedSessions > 0 || c.skippedFiles > 0 || fault ||
      waiting) {
    if (in.firstLaunchMessageUp && !in.newSessionLimit) plan.clearFirstLaunchMessage = true;
    // The start-up message holds back only what adds nothing to it: sessions
    // found, an answer the user asked for, a session passed over and a
    // fault are always told.
    if (!in.firstLaunchMessageUp || in.newSessionLimit || found || c.keyboardParse || fault ||
        waiting)
      plan.message = endOfImportMessage(c);
  }
  // A session list empty at start-up that is still empty has nothing the
  // readers could miss: starting again would only repeat this import.
  plan.relaunch = in.userClickedRebuild || (in.noSessionsOnLaunch && c.newSessions > 0);
  return plan;
}

AddingProgress::AddingProgress(int total, double startSeconds)
    : total_(std::max(total, 0)), start_(startSeconds), lastTimeText_(startSeconds) {}

AddingProgress::Update AddingProgress::sessionHandled(bool stored, double nowSeconds) {
  Update up;
  ++handled_;
  if (stored) {
    ++done_;
    if (total_ > 0) bar_ = std::min(100.0, bar_ + 100.0 / total_);
  }
  up.countText = addingCountText(done_, total_);
  if (done_ >= 1 && nowSeconds - lastTimeText_ >= kTimeTextInterval) {
    const double perSession = (nowSeconds - start_) / done_;
    const long remaining = static_cast<long>(std::max(0, total_ - done_) * perSession);
    up.timeText = remainingTimeText(remaining);
    lastTimeText_ = nowSeconds;
  }
  up.barValue = bar_;
  return up;
}

double AddingProgress::finish() {
  // A skipped session used its step without moving the bar; the sessions a
  // cancel left unhandled give theirs now.
  if (done_ > 0 && total_ > 0 && handled_ < total_)
    bar_ = std::min(100.0, bar_ + (total_ - handled_) * (100.0 / total_));
  return bar_;
}

}  // namespace tarnwick
