#include "import/SummaryFiles.h"

#include <filesystem>

#include "import/ImportDriver.h"
#include "parsers/FullTiltSummary.h"
#include "parsers/ParserErrors.h"
#include "platform/log/Log.h"
#include "platform/text/Decode.h"

namespace tarnwick {

SupportDict::WriteResult addSummaryFile(SupportDict& supportDict, const std::string& path,
                                        const std::string& tournamentNumber) {
  if (auto entry = supportDict.entry(tournamentNumber)) {
    if (entry->addSummaryFile(path))
      supportDict.setEntry(tournamentNumber, std::move(*entry));
    else
      logMessage("summary", "session entry has no room for " + path);
  } else {
    supportDict.setSummaryFile(tournamentNumber, path);
  }
  return supportDict.writeSupportDict();
}

void removeSummaryFilesFromFilesDict(SupportDict& supportDict) {
  std::error_code ec;
  if (!std::filesystem::exists(supportDict.filePath(), ec)) return;
  for (const auto& [name, id] : supportDict.files()) {
    if (name.size() >= 10 && name.compare(name.size() - 10, 10, "ummary.txt") == 0)
      supportDict.removeFile(name);
  }
  supportDict.writeSupportDict();
}

bool parseAllSummaryFiles(SupportDict& supportDict, const std::vector<PendingSummary>& pending,
                          const std::function<void(const PlistValue&)>& updateResultsDatabase) {
  bool stored = false;
  for (const auto& record : pending) {
    std::string name = std::filesystem::path(record.path).filename().string();
    if (name.empty() || supportDict.fileSession(name)) continue;
    supportDict.setFileSession(name, record.sess);
    // A summary that gives no results stays known and skipped, with the word
    // that says why, until the skipped files are read again.
    auto skip = [&](const std::string& word = "summary") {
      supportDict.addSkipped(name, record.path, {word, std::nullopt, std::nullopt});
      return supportDict.writeSupportDict().ok;
    };

    auto lines = readHandHistoryLines(record.path);
    // PokerStars summaries carry nothing the results store keeps.
    if (!lines || lines->size() <= 1 || (record.site != 1 && record.site != 3)) {
      if (!skip()) return stored;
      continue;
    }
    PlistValue results = PlistValue::dict();
    int errCode = 0;
    parseFTSummary(*lines, results, errCode);
    if (errCode != 0) {
      // Another game than hold'em is told by its name, as its hand files are.
      const bool game = errCode <= kParseGame && errCode >= kParseOmaha;
      if (!skip(game ? errorWordForCode(errCode) : "summary")) return stored;
      continue;
    }
    // A summary that gives no player's result at all stores nothing: it is
    // left skipped rather than taken as read.
    const PlistValue* players = results.find("pd");
    if (!players || players->size() == 0) {
      if (!skip()) return stored;
      continue;
    }

    const std::optional<SessionEntry> entry = supportDict.entry(record.sess);
    if (entry && entry->site() == "FF") results.set("ss", "FF");
    updateResultsDatabase(results);
    stored = true;
    if (!addSummaryFile(supportDict, record.path, results.str("id"))) return stored;
  }
  return stored;
}

}  // namespace tarnwick
