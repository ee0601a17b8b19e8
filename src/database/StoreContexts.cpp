#include "database/StoreContexts.h"

#include <algorithm>

#include "database/StoredSessionsCheck.h"
#include "platform/fs/OpenFileLimit.h"
#include "platform/log/Log.h"

namespace tarnwick {

namespace fs = std::filesystem;

StoreContexts::StoreContexts(fs::path dataFolder)
    : dataFolder_(std::move(dataFolder)), registry_(dataFolder_) {
  auto store = [&](StoreKind kind, const char* name, bool writer) {
    return std::make_unique<StoreContext>(
        kind, (dataFolder_ / std::string(storeRelativePath(kind))).string(), name, writer);
  };
  auto sessions = [&](const char* name, bool writer) {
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
}

StoreContexts::~StoreContexts() { closeAll(); }

std::vector<StoreProblem> StoreContexts::initializeAllManagedObjectContexts(
    const SupportDict* sessionList) {
  std::vector<StoreProblem> problems;
  std::error_code ec;
  fs::create_directories(dataFolder_, ec);
  if (ec || !fs::is_directory(dataFolder_, ec)) {
    problems.push_back({dataFolder_.string(), StoreStatus::CannotOpen});
    return problems;
  }
  // The writers make the single-file stores; their connections stay open.
  for (StoreContext* c : {indexWriter_.get(), statisticsWriter_.get(), resultsWriter_.get()}) {
    if (!c->connection()) problems.push_back({c->path(), c->status()});
  }
  registry_.discover();
  for (const StoreProblem& p : registry_.problems()) problems.push_back(p);
  if (sessionList) {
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

std::vector<StoreProblem> StoreContexts::unusableWriterStores() {
  std::vector<StoreProblem> unusable;
  // A store file deleted or replaced while the program runs: what the
  // writers stored since went into the file they had open.
  sessionsWriter_->closeReplacedFiles();
  std::vector<std::string> shards = registry_.replacedShards();
  for (const std::string& path : sessionsWriter_->replacedFiles())
    if (std::find(shards.begin(), shards.end(), path) == shards.end()) shards.push_back(path);
  for (const std::string& path : shards) unusable.push_back({path, StoreStatus::Missing});
  for (StoreContext* c : {indexWriter_.get(), statisticsWriter_.get(), resultsWriter_.get()}) {
    c->closeIfReplaced();
    if (c->replaced())
      unusable.push_back({c->path(), StoreStatus::Missing});
    else if (c->status() == StoreStatus::Damaged || c->status() == StoreStatus::VersionMismatch)
      unusable.push_back({c->path(), c->status()});
  }
  // The shards found unusable at start-up, and the stores found lacking.
  std::vector<StoreProblem> found = registry_.problems();
  found.insert(found.end(), lacking_.begin(), lacking_.end());
  for (const StoreProblem& p : found) {
    if (!storeNeedsRebuild(p.status)) continue;
    auto same = [&](const StoreProblem& u) { return u.path == p.path; };
    if (std::none_of(unusable.begin(), unusable.end(), same)) unusable.push_back(p);
  }
  return unusable;
}

std::string describeStore(const StoreProblem& problem, const fs::path& dataFolder) {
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
    const int others = problem.sessions - static_cast<int>(problem.names.size());
    if (!problem.names.empty() && others > 0)
      named += " and " + std::to_string(others) + (others == 1 ? " other" : " others");
    return "The session list (sessions.plist) has lost " +
           (problem.sessions == 1 ? std::string("a session") : count + " sessions") +
           " the stores hold" + named + ".";
  }
  if (fs::path(problem.path).extension() == ".plist") {
    const char* state =
        problem.status == StoreStatus::Missing ? "missing" : "missing or cannot be read";
    if (problem.sessions <= 1)
      return "The file of a stored session (" + shown + ")" +
             (problem.status == StoreStatus::Missing ? " is missing." : " cannot be read.");
    return "The files of " + count + " stored sessions are " + state + " (" + shown + ", ...).";
  }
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
    case ThreadCode::Graph:
    case ThreadCode::Analysis: return nullptr;
  }
  return nullptr;
}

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

void StoreContexts::closeAll() {
  for (SessionsContext* c : {sessionsWriter_.get(), hudSessions_.get(), graphSessions_.get(),
                             statisticsSessions_.get(), analysisSessions_.get()})
    if (c) c->closeAll();
  for (StoreContext* c :
       {indexWriter_.get(), statisticsWriter_.get(), resultsWriter_.get(), indexReader_.get(),
        hudStatistics_.get(), statisticsStatistics_.get(), resultsHeroReader_.get(),
        resultsReader_.get()})
    if (c) c->close();
  registry_.clear();
}

std::vector<std::string> StoreContexts::storeFiles() {
  std::vector<std::string> files;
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
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

}  // namespace tarnwick
