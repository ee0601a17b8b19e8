// The hand list: filling it from the hand search or a pane's click, clearing
// it, and keeping its selection and the replayer's hand together.

#include "browser/HandList.h"

namespace tarnwick {

// The recent searches are optional: run tests the pointer before it adds to them.
HandList::HandList(HandListReplayer& replayer, HandListView& view, RecentSearches* recents)
    : replayer_(replayer), view_(view), recents_(recents) {}

// The kept hand lines belong to the earlier session and go at once. The rows and the field's text
// stay until a search replaces them.
void HandList::setSession(ReplayedSession shown) {
  shown_ = std::move(shown);
  session_hands_dict.clear();
}

void HandList::setFieldText(const std::string& text) {
  fieldText_ = text;
  view_.handSearchFieldTextChanged(text);
}

// The selection is an index into the old rows, so it is dropped before the view hears of the new
// ones.
void HandList::setRows(std::vector<HandListRow> rows) {
  rows_ = std::move(rows);
  selectedRow_ = -1;
  view_.handRowsChanged();
}

// Any row outside the list becomes -1, no selection. This tells the view but leaves the replayer's
// hand alone; rowChosen does the reverse.
void HandList::select(int row, bool scroll) {
  selectedRow_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
  view_.handRowSelected(selectedRow_, scroll);
}

void HandList::searchhands(const std::optional<std::string>& text, Source source) {
  // The field's own search: its text is the one a later re-run uses (a
  // grown session, the suit colours, hidden names).
  if (source == Source::Field && text) fieldText_ = *text;
  run(text, source, false);
}

// The one path for all searches: the text becomes terms, the terms a query, the query rows, and
// the source then decides what happens to the selection and the replayer's hand. With `populate`
// the found lines also refill session_hands_dict.
void HandList::run(const std::optional<std::string>& text, Source source, bool populate) {
  // Leaves before anything is changed, so the rows listed earlier remain.
  if (replayer_.currentHand() == 0 || !shown_.file) {
    replayer_.noHandShown();
    return;
  }
  std::string query(trimBlanks(text.value_or("")));
  // Taken before the hero's name stands in for a blank query, so it is empty while the hero's
  // hands are listed.
  search_string = query;
  const bool queryWasEmpty = query.empty();
  if (queryWasEmpty) {
    query = shown_.heroName;
    setFieldText("");
  } else if (source == Source::Field && recents_) {
    recents_->add(query);
  }
  // Emptied before the text is read: a query without usable terms returns below and must not leave
  // the previous result showing.
  setRows({});

  std::vector<std::string> terms = readHandSearchTerms(query, *shown_.file);
  if (terms.empty()) return;
  HandSearchQuery q = classifyHandSearchTerms(std::move(terms), shown_, options_);
  if (!q.searches()) return;
  // Cleared only once the query is known to search, so a failed one keeps the lines already
  // stored.
  if (populate) session_hands_dict.clear();
  std::vector<HandListRow> rows =
      evaluateHandSearch(shown_, q, options_, query, source == Source::TableClick);
  // Must come before setRows, which takes the rows away. Keys count from 0 and hands from 1: hand
  // 1 is stored under 0.
  if (populate)
    for (const HandListRow& row : rows)
      if (row.dealt) session_hands_dict.emplace(row.hand - 1, row.desc);
  setRows(std::move(rows));

  switch (source) {
    case Source::NoSender:
      // Set before the row is looked up, so that the row of hand 1 is the one selected.
      replayer_.setCurrentHand(1);
      select(-1, false);
      selectCurrentSearchRow();
      break;
    case Source::TableClick:
      select(-1, false);
      break;
    case Source::Refresh:
      select(-1, false);
      selectCurrentSearchRow();
      break;
    case Source::Relist:
      selectCurrentSearchRow();
      break;
    case Source::Field:
      // A typed search jumps to its first match; a blank one, or one that finds nothing, stays on
      // the current hand.
      if (!queryWasEmpty && !rows_.empty() && validHand(rows_.front().hand))
        replayer_.setCurrentHand(rows_.front().hand);
      selectCurrentSearchRow();
      replayer_.replayCurrentHand();
      break;
  }
}

// The field search may move to its first match. On hand 40 with a first match at 12, the run goes
// to 12, and with `keepCurrentHand` the replayer is then put back on 40, even if 40 is not among
// the rows.
void HandList::rerunSearch(bool keepCurrentHand) {
  const int hand = replayer_.currentHand();
  run(fieldText_, Source::Field, false);
  if (keepCurrentHand && hand != replayer_.currentHand() && validHand(hand)) {
    replayer_.setCurrentHand(hand);
    selectCurrentSearchRow();
    replayer_.replayCurrentHand();
  }
}

void HandList::sessionGrew(ReplayedSession shown) {
  setSession(std::move(shown));
  // The hero's list also keeps the hand lines of the graph pane.
  run(fieldText_, Source::Refresh, trimBlanks(fieldText_).empty());
}

void HandList::relist() { run(fieldText_, Source::Relist, false); }

void HandList::populateSearchList() {
  setFieldText("");
  run(std::nullopt, Source::NoSender, true);
  if (!rows_.empty()) {
    // select marks the row in the view, and rowChosen moves the replayer there if it shows another
    // hand.
    select(0, true);
    rowChosen(0);
  }
}

void HandList::clearSearch() {
  setFieldText("");
  search_string.clear();
  setRows({});
}

void HandList::setHandList(const std::vector<int>& hands, const std::string& label) {
  std::vector<HandListRow> rows;
  // Keeps the caller's order and drops invalid hands. If none is left, the hero's list is shown
  // instead.
  for (int h : hands)
    if (validHand(h)) rows.push_back({h, HandDescription(label), false});
  if (rows.empty()) {
    populateSearchList();
    return;
  }
  clearSearch();
  // Read before the rows are moved away.
  const int first = rows.front().hand;
  setRows(std::move(rows));
  replayer_.setCurrentHand(first);
  selectCurrentSearchRow();
  replayer_.replayCurrentHand();
  // Set last, as clearSearch empties the field. A lone blank is trimmed to nothing, so a later
  // relist or sessionGrew lists the hero's hands.
  setFieldText(" ");
}

void HandList::selectCurrentSearchRow() {
  const int hand = replayer_.currentHand();
  for (int k = 0; k < static_cast<int>(rows_.size()); ++k) {
    if (rows_[static_cast<std::size_t>(k)].hand == hand) {
      select(k, true);
      return;
    }
  }
  select(-1, false);
}

void HandList::setHandFromSessionWindow(int hand) {
  if (!validHand(hand) || hand == replayer_.currentHand()) return;
  replayer_.setCurrentHand(hand);
  selectCurrentSearchRow();
  replayer_.replayCurrentHand();
}

// Sets the selection without calling the view back. A row whose hand is already current does not
// restart the replay.
void HandList::rowChosen(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) {
    selectedRow_ = -1;
    return;
  }
  selectedRow_ = row;
  const int hand = rows_[static_cast<std::size_t>(row)].hand;
  if (hand == replayer_.currentHand() || !validHand(hand)) return;
  replayer_.setCurrentHand(hand);
  replayer_.replayCurrentHand();
}

void HandList::holeCardClicked(int seat) {
  const int hand = replayer_.currentHand();
  // Stays -1 for an invalid hand or seat, or a key that matches no player; searchForPlayer then
  // searches with an empty name, which lists the hero's hands.
  int player = -1;
  if (shown_.file && validHand(hand) && seat >= 0 && seat < kSessionMaxSeats) {
    const std::string& key = shown_.file->hands[static_cast<std::size_t>(hand - 1)]
                                 .seatPlayers[static_cast<std::size_t>(seat)];
    for (std::size_t i = 0; i < shown_.file->players.size(); ++i)
      if (SessionFile::playerKey(static_cast<int>(i)) == key) player = static_cast<int>(i);
  }
  searchForPlayer(player, seat);
}

void HandList::searchForPlayer(int playerIndex, int seat) {
  const bool known = shown_.file && playerIndex >= 0 &&
                     playerIndex < static_cast<int>(shown_.file->players.size());
  const std::string name = known ? shown_.file->players[static_cast<std::size_t>(playerIndex)].pn
                                 : std::string();
  setFieldText(name);
  // Searches by the real name first; only afterwards is the field's text replaced by the hidden
  // form, such as "Seat 3" for seat index 2.
  run(name, Source::TableClick, false);
  // The field shows the name that the table shows.
  if (!known || options_.hideNames == 0) return;
  if (!shown_.heroName.empty() && name == shown_.heroName)
    setFieldText("Hero");
  else if (options_.hideNames == 2 && seat >= 0 && seat < kSessionMaxSeats)
    setFieldText("Seat " + std::to_string(seat + 1));
}

void HandList::searchFromTable(const std::string& text) {
  setFieldText(text);
  run(text, Source::TableClick, false);
}

std::optional<HandDescription> HandList::sessionHand(int handIndex) const {
  auto it = session_hands_dict.find(handIndex);
  if (it == session_hands_dict.end()) return std::nullopt;
  return it->second;
}

// Index 0 gives "hand 1", followed by a colon and its line if one is stored.
HandDescription HandList::sessionHandInfoText(int handIndex) const {
  HandDescription d("hand " + std::to_string(handIndex + 1));
  if (auto line = sessionHand(handIndex)) {
    d.append(": ");
    d.append(*line);
  }
  return d;
}

}  // namespace tarnwick
