/*
 * Owns the database contexts of the program, one writer per store for the import and separate
 * readers for the other threads, together with the shard registry that the sessions contexts
 * share. Start-up makes the single-file stores, scans the shards and gathers the problems; a later
 * check adds what was deleted, replaced or damaged since. The describing functions turn those
 * problems into sentences for the user, one by one or grouped by kind. At quit, open units are
 * saved only from the thread that began them, and closing ends with the registry forgetting its
 * shards.
 */
#include "database/StoreContexts.h"

#include <algorithm>

#include "database/ShardKey.h"
#include "database/StoreFile.h"
#include "database/StoredSessionsCheck.h"
#include "platform/fs/OpenFileLimit.h"
#include "platform/log/Log.h"

namespace tarnwick {

namespace fs = std::filesystem;

// The registry is built from the member, since the parameter has been moved from by then;
// dataFolder_ must therefore be declared before registry_. The single-file contexts made here open
// no file until their connection is first asked for.
StoreContexts::StoreContexts(fs::path dataFolder)
    : dataFolder_(std::move(dataFolder)), registry_(dataFolder_) {
  auto store = [&](StoreKind kind, const char* name, bool writer) {
    return std::make_unique<StoreContext>(
        kind, (dataFolder_ / std::string(storeRelativePath(kind))).string(), name, writer);
  };
  auto sessions = [&](const char* name, bool writer) {
    // The writer's number of open shards follows the process's limit on open files, while each
    // reader has a fixed maximum.
    return std::make_unique<SessionsContext>(
        registry_, name, writer,
        writer ? SessionsContext::writerShardLimit(openFileLimit())
               : SessionsContext::kMaxOpenShards);
  };
  sessionsWriter_ = sessions("parserThreadSessionsWriterMOC", true);
  sessionsWriter_->setPageCacheKib(SessionsContext::kWriterPageCacheKib);
  indexWriter_ = store(StoreKind::Index, "parserThreadIndexWriterMOC", true);
  statisticsWriter_ = store(StoreKind::Statistics, "parserThreadStatisticsWriterMOC", true);
  resultsWriter_ = store(StoreKind::Results, "parserThreadResultsWriterMOC", true);
  indexReader_ = store(StoreKind::Index, "mainThreadIndexReaderMOC", false);
  hudSessions_ = sessions("hudThreadSessionsReaderMOC", false);
  graphSessions_ = sessions("graphThreadSessionsReaderMOC", false);
  statisticsSessions_ = sessions("statisticsThreadSessionsReaderMOC", false);
  analysisSessions_ = sessions("analysisThreadSessionsReaderMOC", false);
  hudStatistics_ = store(StoreKind::Statistics, "hudThreadStatisticsReaderMOC", false);
  statisticsStatistics_ =
      store(StoreKind::Statistics, "statisticsThreadStatisticsReaderMOC", false);
  resultsHeroReader_ = store(StoreKind::Results, "mainThreadResultsReaderMOC", false);
  resultsReader_ = store(StoreKind::Results, "resultsThreadResultsReaderMOC", false);
  bankrollResultsReader_ = store(StoreKind::Results, "mainThreadBankrollResultsReaderMOC", false);
}

StoreContexts::~StoreContexts() { closeAll(); }

std::vector<StoreProblem> StoreContexts::initializeAllManagedObjectContexts(
    const SupportDict* sessionList) {
  std::vector<StoreProblem> problems;
  std::error_code ec;
  // An existing folder is no error here. The second test catches a path that is there but is not a
  // folder; without a folder no store can be made, so nothing further is tried.
  fs::create_directories(dataFolder_, ec);
  if (ec || !fs::is_directory(dataFolder_, ec)) {
    problems.push_back({dataFolder_.string(), StoreStatus::CannotOpen});
    return problems;
  }
  // The writers make the single-file stores; their connections stay open.
  for (StoreContext* c : {indexWriter_.get(), statisticsWriter_.get(), resultsWriter_.get()}) {
    // connection() sets the status and the found version when it fails, so both are read after the
    // call. One unusable store does not stop the others from being opened.
    if (!c->connection()) problems.push_back({c->path(), c->status(), 0, {}, c->foundVersion()});
  }
  registry_.discover();
  for (const StoreProblem& p : registry_.problems()) problems.push_back(p);
  if (sessionList) {
    // The problems found so far go in as well, so this check has to come after the writers have
    // opened and the shards have been scanned.
    const std::vector<StoreProblem> lacking =
        storesLackingSessions(storedSessions(*sessionList, registry_), dataFolder_, problems);
    for (const StoreProblem& p : lacking) {
      problems.push_back(p);
      // The session list and the sessions' files are told at the start
      // only: an import may list again what the list lost.
      if (p.sessions == 0) lacking_.push_back(p);
    }
  }
  return problems;
}

// Gathers the stores that need making again, each path once. What is seen now comes first, and a
// problem known from start-up is added only for a path not yet listed, so the fresher status wins.
std::vector<StoreProblem> StoreContexts::unusableWriterStores() {
  std::vector<StoreProblem> unusable;
  // A store file deleted or replaced while the program runs: what the
  // writers stored since went into the file they had open.
  sessionsWriter_->closeReplacedFiles();
  std::vector<std::string> shards = registry_.replacedShards();
  // The registry and the writer can both notice the same replaced shard, so a path already listed
  // is passed over.
  for (const std::string& path : sessionsWriter_->replacedFiles())
    if (std::find(shards.begin(), shards.end(), path) == shards.end()) shards.push_back(path);
  for (const std::string& path : shards) unusable.push_back({path, StoreStatus::Missing});
  for (StoreContext* c : {indexWriter_.get(), statisticsWriter_.get(), resultsWriter_.get()}) {
    // This does nothing while a unit is open; such a store is noticed at a later call, once the
    // unit has ended.
    c->closeIfReplaced();
    if (c->replaced())
      unusable.push_back({c->path(), StoreStatus::Missing});
    else if (c->status() == StoreStatus::Damaged || c->status() == StoreStatus::VersionMismatch)
      unusable.push_back({c->path(), c->status(), 0, {}, c->foundVersion()});
  }
  // The shards found unusable at start-up, and the stores found lacking.
  std::vector<StoreProblem> found = registry_.problems();
  found.insert(found.end(), lacking_.begin(), lacking_.end());
  for (const StoreProblem& p : found) {
    // Problems that a rebuild would not mend are left out here, though start-up did report them.
    if (!storeNeedsRebuild(p.status)) continue;
    auto same = [&](const StoreProblem& u) { return u.path == p.path; };
    if (std::none_of(unusable.begin(), unusable.end(), same)) unusable.push_back(p);
  }
  return unusable;
}

std::string describeStore(const StoreProblem& problem, const fs::path& dataFolder) {
  // The comparison is purely on the text of the paths, so it also works for a file that no longer
  // exists. It gives an empty path when the two have no common base, and the full path is then
  // shown.
  const std::string relative =
      fs::path(problem.path).lexically_relative(dataFolder).generic_string();
  const std::string shown = relative.empty() ? problem.path : relative;
  const std::string count = std::to_string(problem.sessions);
  if (relative == "sessions.plist") {
    // The sessions by their ids, the first few of them and the number of
    // the others.
    std::string named;
    for (std::size_t i = 0; i < problem.names.size(); ++i)
      named += (i == 0 ? ": " : ", ") + problem.names[i];
    // The names may cover only some of the sessions. With 5 sessions and the names a and b, the
    // text becomes ": a, b and 3 others"; without names only the number is told.
    const int others = problem.sessions - static_cast<int>(problem.names.size());
    if (!problem.names.empty() && others > 0)
      named += " and " + std::to_string(others) + (others == 1 ? " other" : " others");
    return "The session list (sessions.plist) has lost " +
           (problem.sessions == 1 ? std::string("a session") : count + " sessions") +
           " the stores hold" + named + ".";
  }
  // Any other property list stands for a session's own file. The path is that of one session, so
  // for several it is shown as an example, followed by dots.
  if (fs::path(problem.path).extension() == ".plist") {
    const char* state =
        problem.status == StoreStatus::Missing ? "missing" : "missing or cannot be read";
    if (problem.sessions <= 1)
      return "The file of a stored session (" + shown + ")" +
             (problem.status == StoreStatus::Missing ? " is missing." : " cannot be read.");
    return "The files of " + count + " stored sessions are " + state + " (" + shown + ", ...).";
  }
  // A path that matches none of the three single-file stores is taken for a shard of the sessions
  // store.
  const char* name = "sessions";
  if (relative == storeRelativePath(StoreKind::Index)) name = "index";
  if (relative == storeRelativePath(StoreKind::Statistics)) name = "statistics";
  if (relative == storeRelativePath(StoreKind::Results)) name = "results";
  const char* what = " is damaged.";
  if (problem.status == StoreStatus::VersionMismatch)
    what = " was made by another version of Tarnwick.";
  else if (problem.status == StoreStatus::Missing)
    what = " is missing.";
  else if (problem.status == StoreStatus::Lost)
    what = " has lost sessions stored in it.";
  return std::string("The ") + name + " store (" + (relative.empty() ? problem.path : relative) +
         ")" + what;
}

namespace {

// The months of sessions-store shards, the first few named and the others
// counted: "2003/4, 2005/1 and 5 others"; all named when they are few.
std::string shardMonths(const std::vector<std::string>& relatives) {
  // Two lists run side by side: stores[i] counts the shards of months[i]. Months keep the order in
  // which they first appear.
  std::vector<std::string> months;
  std::vector<int> stores;  // shards of each month
  for (const std::string& relative : relatives) {
    std::string month = relative;
    // A path that does not parse as a shard is named as it stands, so it still appears in the
    // sentence.
    if (const auto key = shardFromRelativePath(relative))
      month = std::to_string(key->year) + "/" + std::to_string(key->month);
    const auto at = std::find(months.begin(), months.end(), month);
    if (at == months.end()) {
      months.push_back(month);
      stores.push_back(1);
    } else {
      ++stores[static_cast<std::size_t>(at - months.begin())];
    }
  }
  constexpr std::size_t kAllNamedUpTo = 3, kNamed = 2;
  // Up to three months are all named; from four on, only two are.
  const std::size_t named = months.size() <= kAllNamedUpTo ? months.size() : kNamed;
  std::string text;
  int namedStores = 0;
  for (std::size_t i = 0; i < named; ++i) {
    // "and" joins the last month only when all are named; otherwise it is kept for the count of
    // others that follows.
    if (i > 0) text += (i + 1 == named && named == months.size()) ? " and " : ", ";
    text += months[i];
    namedStores += stores[i];
  }
  // The others are shards, not months. With 8 shards in four months, of which 2003/4 has two and
  // 2005/1 has one, 8 - 3 leaves "and 5 others".
  const int others = static_cast<int>(relatives.size()) - namedStores;
  if (others > 0)
    text += " and " + std::to_string(others) +
            (others == 1 ? " other" : " others");
  return text;
}

// "index", "index and results", "index, statistics and results".
std::string joinedNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// Null means that the path is not a single-file store; describeStores uses this to tell such
// stores from shards.
const char* storeName(const std::string& relative) {
  if (relative == storeRelativePath(StoreKind::Index)) return "index";
  if (relative == storeRelativePath(StoreKind::Statistics)) return "statistics";
  if (relative == storeRelativePath(StoreKind::Results)) return "results";
  return nullptr;
}

}  // namespace

// Groups the problems so that many stores in the same state give one sentence instead of one each.
// The sentences follow the order in which each kind first appears. The groups point into the
// caller's list, which must stay unchanged during the call.
std::vector<std::string> describeStores(const std::vector<StoreProblem>& problems,
                                        const fs::path& dataFolder) {
  // A kind: the stores of another version, or a state (damaged, missing,
  // lost) of the sessions-store shards or of the single-file stores; the
  // session list and the sessions' files are kinds of their own.
  struct Kind {
    // The key decides what is told together: equal keys share a sentence, and its first word later
    // selects the wording.
    std::string key;
    std::vector<const StoreProblem*> problems;
  };
  std::vector<Kind> kinds;
  for (const StoreProblem& p : problems) {
    const std::string relative = fs::path(p.path).lexically_relative(dataFolder).generic_string();
    std::string key;
    if (fs::path(p.path).extension() == ".plist") {
      // The path in the key keeps each property list apart from the others.
      key = "list " + p.path;
    } else if (p.status == StoreStatus::VersionMismatch) {
      key = "version";
    } else if (p.status != StoreStatus::Damaged && p.status != StoreStatus::Missing &&
               p.status != StoreStatus::Lost) {
      key = "other " + p.path;
    } else {
      // The status is part of the key, so damaged and missing shards get separate sentences, and
      // neither mixes with the single-file stores.
      key = std::string(storeName(relative) ? "single " : "shards ") +
            std::string(storeStatusText(p.status));
    }
    auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.key == key; });
    if (kind == kinds.end()) kind = kinds.insert(kinds.end(), Kind{key, {}});
    kind->problems.push_back(&p);
  }
  std::vector<std::string> sentences;
  for (const Kind& kind : kinds) {
    const StoreProblem& first = *kind.problems.front();
    const std::size_t n = kind.problems.size();
    if (n == 1) {
      // A kind with one store gets the more exact sentence that names its file.
      sentences.push_back(describeStore(first, dataFolder));
      continue;
    }
    if (kind.key == "version") {
      // Stores of a later version are told as such (a downgrade).
      const char* when = first.version > databaseVersion()   ? "a later"
                         : first.version > 0                  ? "an earlier"
                                                              : "another";
      sentences.push_back(std::string("The data folder was made by ") + when +
                          " version of Tarnwick; its " + std::to_string(n) +
                          " stores are rebuilt once.");
      continue;
    }
    const char* are = " are damaged.";
    if (first.status == StoreStatus::Missing) are = " are missing.";
    if (first.status == StoreStatus::Lost) are = " have lost sessions stored in them.";
    std::vector<std::string> relatives;
    for (const StoreProblem* p : kind.problems)
      relatives.push_back(fs::path(p->path).lexically_relative(dataFolder).generic_string());
    if (kind.key.rfind("single ", 0) == 0) {
      std::vector<std::string> names;
      std::string files;
      for (const std::string& relative : relatives) {
        // The name cannot be null here, because the "single " key is given only to paths for which
        // storeName() found one.
        names.push_back(storeName(relative));
        files += (files.empty() ? "" : ", ") + relative;
      }
      sentences.push_back("The " + joinedNames(names) + " stores (" + files + ")" + are);
    } else {
      sentences.push_back("The sessions stores of " + shardMonths(relatives) + are);
    }
  }
  return sentences;
}

// Each thread gets a context of its own, since a context serves one thread at a time. Only the
// import's can write.
SessionsContext* StoreContexts::sessionsContextForThread(ThreadCode thread) {
  switch (thread) {
    case ThreadCode::Import: return sessionsWriter_.get();
    case ThreadCode::Hud: return hudSessions_.get();
    case ThreadCode::Graph: return graphSessions_.get();
    case ThreadCode::StatisticsPane: return statisticsSessions_.get();
    case ThreadCode::Analysis: return analysisSessions_.get();
  }
  return nullptr;
}

StoreContext* StoreContexts::statisticsContextForThread(ThreadCode thread) {
  switch (thread) {
    case ThreadCode::Import: return statisticsWriter_.get();
    case ThreadCode::Hud: return hudStatistics_.get();
    case ThreadCode::StatisticsPane: return statisticsStatistics_.get();
    // These two threads have no statistics context, so callers must be ready for null.
    case ThreadCode::Graph:
    case ThreadCode::Analysis: return nullptr;
  }
  return nullptr;
}

// Saves what the calling thread has left open and never holds up the quit: a failed save does not
// change the reply. A unit of another thread is not touched, as its transaction may be in the
// middle of a write; being uncommitted, it does not reach the store.
TerminateReply StoreContexts::applicationShouldTerminate() {
  const auto self = std::this_thread::get_id();
  if (sessionsWriter_->hasOpenUnit()) {
    if (sessionsWriter_->unitThread() == self)
      sessionsWriter_->save();
    else
      logMessage("quit", "a session being stored by the import is left to roll back");
  }
  for (StoreContext* c : {indexWriter_.get(), statisticsWriter_.get(), resultsWriter_.get()}) {
    if (!c->hasOpenUnit()) continue;
    if (c->unitThread() == self)
      c->save();
    else
      logMessage("quit", c->name() + ": an unfinished unit of the import is left to roll back");
  }
  return TerminateReply::TerminateNow;
}

// Closing a single-file context rolls back its open unit, so anything worth keeping must be saved
// first. The threads that use the contexts must have stopped using them by then.
void StoreContexts::closeAll() {
  for (SessionsContext* c : {sessionsWriter_.get(), hudSessions_.get(), graphSessions_.get(),
                             statisticsSessions_.get(), analysisSessions_.get()})
    if (c) c->closeAll();
  for (StoreContext* c :
       {indexWriter_.get(), statisticsWriter_.get(), resultsWriter_.get(), indexReader_.get(),
        hudStatistics_.get(), statisticsStatistics_.get(), resultsHeroReader_.get(),
        resultsReader_.get(), bankrollResultsReader_.get()})
    if (c) c->close();
  // The registry is emptied after the contexts that refer to it are closed. It knows no shards
  // again until the next scan or the writer's next report.
  registry_.clear();
}

// Lists the store files by joining what the registry knows with what lies on disk now. Unusable
// shards are included, and a shard deleted since it was registered can still be listed, so a path
// here need not exist.
std::vector<std::string> StoreContexts::storeFiles() {
  std::vector<std::string> files;
  // A separate registry does the scan, so the shared one keeps its sessions, file identities and
  // problems. The scan opens every shard it finds and reads its ids, which takes time with many
  // shards.
  ShardRegistry scan(dataFolder_);
  scan.discover();
  std::vector<ShardKey> keys = registry_.shards();
  for (const ShardKey& k : scan.shards()) keys.push_back(k);
  for (const StoreProblem& p : scan.problems()) files.push_back(p.path);
  for (const ShardKey& k : keys) files.push_back(registry_.pathOf(k));
  for (StoreKind kind : {StoreKind::Index, StoreKind::Statistics, StoreKind::Results}) {
    fs::path p = dataFolder_ / std::string(storeRelativePath(kind));
    std::error_code ec;
    if (fs::exists(p, ec)) files.push_back(p.string());
  }
  // A shard known to both registries is in the list twice, and unique() removes only neighbours,
  // so the sort has to come first.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

}  // namespace tarnwick
