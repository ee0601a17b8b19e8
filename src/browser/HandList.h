#pragma once

// The hand list of the main window (the search table): the hands of the
// session shown in the replayer that the hand search found, or the hands
// behind a bar that a pane's click chose, each with a description. Choosing
// a row shows that hand in the replayer; the replayer's own stepping and a
// click on the graph keep the list's selection on the hand shown.
//
// Main thread only. The list decides; the window draws it through
// HandListView and the replayer shows hands through HandListReplayer:
//
//   HandList list(replayer, view, &handRecents);
//   list.setSession(ReplayedSession::of(file), options);  // a session was chosen
//   list.populateSearchList();                            // the hero's hands
//   list.searchhands("bob wins", HandList::Source::Field); // the search field
//   list.rowChosen(3);                                    // a click on row 3
//   list.setHandList({17, 5, 9}, "Bob: folds to a raise"); // a pane's bar
//   list.holeCardClicked(4);                              // a seat's cards

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "browser/HandSearch.h"
#include "browser/RecentSearches.h"

namespace tarnwick {

// What the hand list asks of the replayer (and of the graph pane, which
// follows the replayer's hand).
class HandListReplayer {
 public:
  virtual ~HandListReplayer() = default;
  // The current hand number, 1-based; 0 while no session is shown.
  virtual int currentHand() const = 0;
  // Makes `hand` the current hand without showing it.
  virtual void setCurrentHand(int hand) = 0;
  // Shows the current hand from its start: the hand number field, the
  // street control on the first street, the graph pane's marker and hand
  // line, the first action.
  virtual void replayCurrentHand() = 0;
  // A search asked for while no session is shown (the table's message code
  // -4).
  virtual void noHandShown() = 0;
};

// What the hand list asks of the window that shows it.
class HandListView {
 public:
  virtual ~HandListView() = default;
  // The rows changed: reload the table from HandList::rows().
  virtual void handRowsChanged() = 0;
  // Select `row` alone (-1: no row), scrolling it into view when asked.
  virtual void handRowSelected(int row, bool scroll) = 0;
  // Show `text` in the hand search field.
  virtual void handSearchFieldTextChanged(const std::string& text) = 0;
};

class HandList {
 public:
  // What started a hand search.
  enum class Source {
    Field,       // the hand search field (also a re-run with its text)
    TableClick,  // a click on the replayer's table: the replayer stays on its hand
    NoSender,    // the hero's list of a newly chosen session
    Refresh,     // the shown session grew: the replayer stays where it is
    Relist,      // the field's search again for new row pictures: the replayer stays put
  };

  HandList(HandListReplayer& replayer, HandListView& view, RecentSearches* recents = nullptr);

  // The session now shown in the replayer (its file and replayer values).
  // The rows stay until the caller clears or refills them.
  void setSession(ReplayedSession shown);
  const ReplayedSession& session() const { return shown_; }
  // Name hiding and four-colour suits, used by the next search.
  void setOptions(const HandSearchOptions& options) { options_ = options; }
  const HandSearchOptions& options() const { return options_; }

  // The hand search of `text` (nullopt: no sender).
  void searchhands(const std::optional<std::string>& text, Source source);
  // Runs the search again with the field's text, as after the shown
  // session grew or the suit colours changed; with `keepCurrentHand` the
  // replayer stays on its hand.
  void rerunSearch(bool keepCurrentHand);
  // The session shown grew (an import re-read it): the same search over
  // its hands, the row of the hand shown selected; the replayer stays on
  // its hand, street and step.
  void sessionGrew(ReplayedSession shown);
  // Lists the field's search again because its rows are drawn differently
  // (the suit colours changed); the rows follow the hand shown and the
  // replayer keeps its hand, street and action.
  void relist();

  // The hero's hands with his cards and results; row 0 is then chosen.
  void populateSearchList();
  // Empties the field, the kept search text and the list.
  void clearSearch();
  // Lists `hands` with `label` and shows the first. Hand numbers outside
  // the session are left out; none left lists the hero's hands instead.
  void setHandList(const std::vector<int>& hands, const std::string& label);
  // Selects the first row of the current hand (none when it is not listed).
  void selectCurrentSearchRow();
  // The graph pane's click on a hand: shows it unless it is already shown;
  // a number outside the session is ignored.
  void setHandFromSessionWindow(int hand);
  // A row chosen by the user (or selected here): shows its hand unless it
  // is the hand already shown.
  void rowChosen(int row);

  // Clicks on the replayer's table: a seat's hole cards search that seat's
  // player of the current hand; the pot searches "wins", the dealer button
  // "button". The replayer stays on its hand.
  void holeCardClicked(int seat);
  void searchForPlayer(int playerIndex, int seat);
  void searchFromTable(const std::string& text);

  const std::vector<HandListRow>& rows() const { return rows_; }
  int selectedRow() const { return selectedRow_; }
  const std::string& fieldText() const { return fieldText_; }
  const std::string& searchString() const { return search_string; }
  void setSearchString(const std::string& text) { search_string = text; }

  // The hero's own line of a hand (its 0-based index), kept by the last
  // listing of his hands; nullopt when he has none for it.
  std::optional<HandDescription> sessionHand(int handIndex) const;
  // The graph pane's hand line: "hand <n>" and, when the hero has a line
  // for it, ": " and that line.
  HandDescription sessionHandInfoText(int handIndex) const;

 private:
  void run(const std::optional<std::string>& text, Source source, bool populate);
  void setFieldText(const std::string& text);
  void setRows(std::vector<HandListRow> rows);
  void select(int row, bool scroll);
  bool validHand(int hand) const { return hand >= 1 && hand <= shown_.handCount; }

  HandListReplayer& replayer_;
  HandListView& view_;
  RecentSearches* recents_;
  ReplayedSession shown_;
  HandSearchOptions options_;
  std::vector<HandListRow> rows_;
  int selectedRow_ = -1;
  std::string fieldText_;
  std::string search_string;
  std::map<int, HandDescription> session_hands_dict;
};

}  // namespace tarnwick
