#include "import/ImportDatabase.h"

#include <algorithm>
#include <span>

namespace tarnwick {

ImportDatabase::ImportDatabase(Tarnwick_AppDelegate& delegate, SupportDict& supportDict)
    : stores_(delegate.stores()),
      writer_(delegate.stores(), supportDict),
      index_(delegate.stores()),
      results_(delegate.stores()),
      statistics_(delegate.stores(), delegate.readHelpers()),
      contexts_(delegate.stores()) {}

std::shared_ptr<const PreparedStores> ImportDatabase::prepare(const std::string& id,
                                                             const SessionEntry& entry,
                                                             const SessionFile& parsed) const {
  auto out = std::make_shared<PreparedStores>();
  out->id = id;
  out->hands = SessionWriter::prepareHands(parsed, entry.isCash());
  out->players = SessionWriter::preparePlayers(parsed);
  if (withStatistics_)
    out->counts = statistics::countSessionHands(id, out->hands.hands, out->players);
  return out;
}

namespace {

// The rows of `prepared` up to hand `upTo` (no further than it holds rows)
// as fingerprints; the rows after it as they are.
PreparedHands foldRows(const PreparedHands& prepared, std::size_t upTo) {
  PreparedHands out;
  out.cash = prepared.cash;
  out.leftOut = prepared.leftOut;
  const std::size_t fold =
      std::clamp(upTo, prepared.firstHand, prepared.handCount()) - prepared.firstHand;
  out.firstHand = prepared.firstHand + fold;
  out.priorPrints.reserve(out.firstHand + out.firstHand / 8);
  out.priorPrints.assign(prepared.priorPrints.begin(), prepared.priorPrints.end());
  prepared.addPrints(out.firstHand, out.priorPrints);
  out.hands.assign(prepared.hands.begin() + static_cast<std::ptrdiff_t>(fold), prepared.hands.end());
  const std::size_t firstAction = fold > 0 ? prepared.actionEnds[fold - 1] : 0;
  out.actions.assign(prepared.actions.begin() + static_cast<std::ptrdiff_t>(firstAction),
                     prepared.actions.end());
  for (std::size_t k = fold; k < prepared.actionEnds.size(); ++k)
    out.actionEnds.push_back(prepared.actionEnds[k] - firstAction);
  return out;
}

}  // namespace

std::shared_ptr<const PreparedStores> ImportDatabase::prepare(const std::string& id,
                                                             const SessionEntry& entry,
                                                             const SessionFile& parsed,
                                                             StoresPreparation& reuse,
                                                             std::size_t unchangedHands,
                                                             const WholeSession& whole) const {
  const bool withStatistics = withStatistics_;
  const bool sameSession = reuse.kept_ && reuse.kept_->id == id &&
                           reuse.kept_->withStatistics == withStatistics && unchangedHands > 0;
  // What the last preparation kept: the rows of its hands that may have
  // changed since (and, after a whole preparation, of all of them), the
  // fingerprints of the others, and the counts of the whole session then.
  std::optional<StoresPreparation::Kept> last;
  if (sameSession) last = std::move(reuse.kept_);
  reuse.kept_.reset();
  if (!sameSession) reuse.hands_ = HandsResume{};
  // The counts go on from the hands whose rows the preparation goes on
  // after; when the last rows do not reach back to them, everything again.
  const std::size_t from = SessionWriter::resumedHands(reuse.hands_, unchangedHands);
  if (last && withStatistics &&
      (from < last->hands.firstHand || from > last->hands.handCount() ||
       last->hands.actionEnds.size() != last->hands.hands.size()))
    last.reset();
  // A session that does not hold its first hands is prepared only by going
  // on from the last preparation; otherwise from the whole session.
  if (parsed.notHeld.count > 0 &&
      (!last || !SessionWriter::preparesGoOn(parsed, entry.isCash(), last->hands, unchangedHands,
                                             reuse.hands_))) {
    reuse.hands_ = HandsResume{};
    const SessionFile* all = whole ? whole() : nullptr;
    return all ? prepare(id, entry, *all, reuse, 0) : nullptr;
  }
  // The last rows go on into this preparation: the fingerprints of every
  // hand before them are moved, not copied (the counts below read only the
  // rows).
  PreparedHands lastRows;
  if (last) {
    std::vector<std::uint64_t> prints = std::move(last->hands.priorPrints);
    lastRows = last->hands;
    lastRows.priorPrints = std::move(prints);
  }

  auto out = std::make_shared<PreparedStores>();
  out->id = id;
  out->hands = SessionWriter::prepareHands(parsed, entry.isCash(), std::move(lastRows),
                                           last ? unchangedHands : 0, reuse.hands_);
  out->players = SessionWriter::preparePlayers(parsed);
  statistics::PackedSessionCounts packed;
  if (withStatistics) {
    if (out->hands.firstHand > 0) {
      // Going on from the last rows: out->hands.firstHand is `from`.
      statistics::GrownCounts grown = statistics::recountGrownSession(
          id, last->counts, last->players,
          std::span<const HandRow>(last->hands.hands).subspan(from - last->hands.firstHand),
          static_cast<std::int64_t>(from), out->hands.hands, out->players);
      out->counts = std::move(grown.counts);
      packed = std::move(grown.packed);
    } else {
      out->counts = statistics::countSessionHands(id, out->hands.hands, out->players);
      packed = statistics::packCounts(out->counts);
    }
  }

  // For the next preparation: the hands derived whole stand while they are
  // unchanged, so only their fingerprints are kept; but the newest of them
  // keeps its row, as the client may still have been writing it (the next
  // read then parses it again, and its row is taken out of the counts).
  StoresPreparation::Kept kept;
  kept.id = id;
  kept.withStatistics = withStatistics;
  kept.hands = foldRows(out->hands, reuse.hands_.derived > 0 ? reuse.hands_.derived - 1 : 0);
  kept.players = out->players;
  kept.counts = std::move(packed);
  reuse.kept_ = std::move(kept);
  return out;
}

void ImportDatabase::holdWriterCommits(bool hold) {
  statistics_.holdCommits(hold);
  index_.holdCommits(hold);
  results_.holdCommits(hold);
}

std::vector<std::string> ImportDatabase::damagedStores() {
  return describeStores(stores_.unusableWriterStores(), stores_.dataFolder());
}

bool ImportDatabase::commitHeldWriters() {
  const bool statistics = statistics_.commitHeld();
  const bool index = index_.commitHeld();
  const bool results = results_.commitHeld();
  return statistics && index && results;
}

void ImportDatabase::writeBack() {
  for (StoreContext* ctx :
       {&contexts_.parserThreadStatisticsWriterMOC(), &contexts_.parserThreadIndexWriterMOC(),
        &contexts_.parserThreadResultsWriterMOC()})
    ctx->writeBack();
}

void ImportDatabase::updateResultsDatabase(const PlistValue& results) {
  results_.updateResultsDatabase(&results);
}

bool ImportDatabase::alreadyAddedToResultsDatabase(const std::string& id) {
  return results_.alreadyAddedToResultsDatabase(id);
}

SessionStored ImportDatabase::updateSessionsDatabase(const std::string& id,
                                                     const SessionFile* parsed) {
  const PreparedHands* hands = prepared_ && prepared_->id == id ? &prepared_->hands : nullptr;
  SessionStored stored;
  stored.ok = writer_.updateSessionsDatabase(id, &stored.updated, &stored.added, parsed, hands,
                                             &stored.handsLeftOut);
  return stored;
}

bool ImportDatabase::getAndRetainSessionsObjectFor(const std::string& id) {
  return writer_.getAndRetainSessionsObjectFor(id);
}

void ImportDatabase::releaseSessionsObject() { writer_.releaseSessionsObject(); }

void ImportDatabase::updateIndexDatabase(const std::string& id) {
  if (const SessionRow* s = writer_.currentSessionsObject()) index_.updateIndexDatabase(id, *s);
}

void ImportDatabase::addAnyNewPlayersToIndexDatabase(const std::string& id) {
  if (const SessionRow* s = writer_.currentSessionsObject())
    index_.addAnyNewPlayersToIndexDatabase(id, *s);
}

void ImportDatabase::updateStatisticsDatabase(const std::string& id) {
  if (!withStatistics_) return;
  if (const SessionRow* s = writer_.currentSessionsObject())
    statistics_.updateStatisticsDatabase(id, *s, prepared_ ? &prepared_->counts : nullptr);
}

void ImportDatabase::addAnyNewPlayersToStatisticsDatabase(const std::string& id) {
  if (!withStatistics_) return;
  if (const SessionRow* s = writer_.currentSessionsObject())
    statistics_.addAnyNewPlayersToStatisticsDatabase(id, *s);
}

void ImportDatabase::regenerateStatisticsDataForCurrentSession() {
  if (!withStatistics_) return;
  if (const SessionRow* s = writer_.currentSessionsObject())
    statistics_.regenerateStatisticsDataForCurrentSession(*s,
                                                          prepared_ ? &prepared_->counts : nullptr);
}

}  // namespace tarnwick
