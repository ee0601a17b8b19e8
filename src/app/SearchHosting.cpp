// The hand list, the hand search and the session search, hosted in the main
// window's session browser.

#include "app/SearchHosting.h"

#include <QLineEdit>
#include <QProgressBar>

#include "app/LaunchServices.h"
#include "app/MainWindow.h"
#include "app/SessionListController.h"
#include "app/WickController.h"
#include "browser/view/HandListWidgets.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "database/SessionSearch.h"
#include "replayer/view/ReplayerPane.h"

namespace tarnwick {

// Hosts two searches in the session browser. Hand searches go to list_, which shows its rows
// through view_ and moves the replayer through the HandListReplayer overrides; the replayer's own
// moves come back through replayerMoved(), and list_moves_replayer_ keeps the two from chasing
// each other. Session searches go through searchsessions() to a searcher built on first use, which
// reports through the SessionSearchHost overrides. The controller must already have its main
// window and preference store, and the recent searches are made first because the list, the fields
// and the searcher hold pointers to them.
SearchHosting::SearchHosting(WickController& controller) : c_(controller) {
  MainWindow& window = *c_.mainWindow();
  SessionBrowser& browser = window.sessionBrowser();
  PrefStore& store = *c_.services_.prefs;
  hand_recents_ = std::make_unique<RecentSearches>(store, kHandSearchRecentsKey);
  session_recents_ = std::make_unique<RecentSearches>(store, kSessionSearchRecentsKey);

  view_ = std::make_unique<QtHandListView>(browser.handTable(), browser.handSearchField());
  // HandListReplayer is a private base, so the conversion must be made here inside a member;
  // make_unique has no access to it.
  HandListReplayer& replayer = *this;
  list_ = std::make_unique<HandList>(replayer, *view_, hand_recents_.get());
  // The list and its view need each other: the list is built on the view, and only then can the
  // view be given the list.
  view_->setList(list_.get());
  hand_field_recents_ =
      std::make_unique<SearchFieldRecents>(browser.handSearchField(), hand_recents_.get());
  connect(hand_field_recents_.get(), &SearchFieldRecents::chosen, this,
          [this](const QString& text) {
            list_->searchhands(text.toStdString(), HandList::Source::Field);
          });

  QLineEdit* sessionField = browser.sessionField();
  session_field_recents_ =
      std::make_unique<SearchFieldRecents>(sessionField, session_recents_.get());
  connect(session_field_recents_.get(), &SearchFieldRecents::chosen, this,
          [this](const QString& text) { searchsessions(text.toStdString()); });
  connect(sessionField, &QLineEdit::returnPressed, this,
          [this, sessionField] { searchsessions(sessionField->text().toStdString()); });
  // Clearing the field (its clear button or the last character deleted)
  // lists every session again.
  connect(sessionField, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited comes from the user's editing, not from changes made by code, so clear() in
    // clearSessionSearch() does not start a second search here.
    if (text.isEmpty()) searchsessions(std::string());
  });

  SessionListController& sessions = c_.sessionListController();
  // Direct, so the hand list already has the new session when the controller's emit returns.
  connect(&sessions, &SessionListController::sessionShown, this, &SearchHosting::sessionShown,
          Qt::DirectConnection);
  // The searcher is built on the session list being replaced, and SessionListController::reset()
  // frees that list once this signal has been delivered. The searcher must be gone by then.
  connect(&sessions, &SessionListController::listReplaced, this, &SearchHosting::dropSearcher);

  replayer::ReplayerPane& pane = window.replayerPane();
  connect(&pane, &replayer::ReplayerPane::handShown, this, &SearchHosting::replayerMoved);
  connect(&pane, &replayer::ReplayerPane::hideNamesChanged, this, &SearchHosting::namesHidden);
}

// The query and the field's text are separate: the list searches for one, then the view is handed
// the other.
void SearchHosting::tableClickSearch(const QString& query, const QString& shown) {
  list_->searchhands(query.toStdString(), HandList::Source::TableClick);
  view_->handSearchFieldTextChanged(shown.toStdString());
}

SearchHosting::~SearchHosting() {
  // The searcher's thread ends before the list it fills goes.
  searcher_.reset();
}

// Read from the pane at each call, so a change of hidden names or suit colours only needs
// setOptions() and relist() to reach the list.
HandSearchOptions SearchHosting::options() const {
  const replayer::ReplayerPane& pane = c_.mainWindow()->replayerPane();
  HandSearchOptions o;
  o.hideNames = pane.hideNames();
  o.fourColourSuits = pane.settings().fourColourSuits;
  return o;
}

// ---------------------------------------------------------------------------
// The hand list.

void SearchHosting::sessionShown(const std::shared_ptr<const SessionFile>& session) {
  // The old search is dropped before the session changes, and the options are set before the list
  // is filled because its rows depend on them.
  list_->clearSearch();
  list_->setSession(ReplayedSession::of(session));
  list_->setOptions(options());
  list_->populateSearchList();
}

// Unlike sessionShown(), this neither clears the search nor sets the options again.
void SearchHosting::sessionGrew(const std::shared_ptr<const SessionFile>& session) {
  list_->sessionGrew(ReplayedSession::of(session));
}

void SearchHosting::replayerMoved() {
  replayer::ReplayerPane& pane = c_.mainWindow()->replayerPane();
  const int hand = pane.replayer().currentHand();
  // Hands count from 1, so 0 or less is no hand and leaves the window's hand selection alone.
  if (hand > 0) c_.mainWindow()->setHandSelection(QString::number(hand));
  // When the list itself caused the move, its selection is where the move began and is not set
  // again.
  if (!list_moves_replayer_) list_->selectCurrentSearchRow();
}

void SearchHosting::namesHidden(int hideNames) {
  // Stored before the session search is cleared, because sessionRowsReplaced() takes the mode from
  // the preferences.
  c_.preferences().hide_names = hideNames;
  c_.mainWindow()->sessionBrowser().sessionModel().setHideNames(hideNames);
  // The lists name the players anew; the replayer keeps its hand and step.
  list_->setOptions(options());
  list_->relist();
  clearSessionSearch();
}

void SearchHosting::fourColourSuitsChanged() {
  list_->setOptions(options());
  list_->relist();
}

void SearchHosting::setHandList(const std::vector<int>& hands, const QString& label) {
  list_->setHandList(hands, label.toStdString());
}

void SearchHosting::setHandFromSessionWindow(int hand) { list_->setHandFromSessionWindow(hand); }

namespace {

// A description as the graph's info line shows it: the hero's lines start
// with a blank where others start with a name.
std::string infoLineText(const HandDescription& desc) {
  // Only leading blanks go: "  raises " becomes "raises ". A text of nothing but blanks, or none
  // at all, gives an empty string.
  const std::string text = desc.text();
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

std::string SearchHosting::selectedHandDescription(int hand) const {
  const int row = list_->selectedRow();
  // Covers both no selection, a negative row, and a row past the end of the present rows.
  if (row < 0 || row >= static_cast<int>(list_->rows().size())) return {};
  const HandListRow& r = list_->rows()[static_cast<std::size_t>(row)];
  // The selected row counts only if it is the hand asked for: with hand 7 selected, asking for 8
  // gives an empty string.
  return r.hand == hand ? infoLineText(r.desc) : std::string();
}

std::optional<std::string> SearchHosting::heroHandLine(int hand) const {
  // Hands count from 1 but the list's index starts at 0, so hand 1 is index 0. No line gives
  // nullopt, which stays distinct from an empty line.
  const std::optional<HandDescription> line = list_->sessionHand(hand - 1);
  if (!line) return std::nullopt;
  return infoLineText(*line);
}

int SearchHosting::currentHand() const {
  return c_.mainWindow()->replayerPane().replayer().currentHand();
}

void SearchHosting::setCurrentHand(int hand) {
  replayer::ReplayerPane& pane = c_.mainWindow()->replayerPane();
  // Only the position moves; replayCurrentHand shows it.
  if (hand != pane.replayer().currentHand()) pane.replayer().selecthand(hand);
}

void SearchHosting::replayCurrentHand() {
  replayer::ReplayerPane& pane = c_.mainWindow()->replayerPane();
  if (!pane.replayer().hasSession()) return;
  // The flag is up only during playhand(). A handShown sent meanwhile makes replayerMoved() update
  // the window's hand but leave the list's selection.
  list_moves_replayer_ = true;
  pane.playhand();
  list_moves_replayer_ = false;
  const int hand = pane.replayer().currentHand();
  c_.mainWindow()->setHandSelection(QString::number(hand));
}

// ---------------------------------------------------------------------------
// The session search.

SessionSearcher* SearchHosting::searcher() {
  // Built once and then reused until dropSearcher(). Without a database or open stores the result
  // is null and nothing is kept, so the next search tries again.
  if (searcher_) return searcher_.get();
  DatabaseServices* database = c_.database();
  StoreContexts* stores = database ? database->stores() : nullptr;
  if (!stores) return nullptr;
  // Made before the searcher, which refers to it.
  keyword_search_ = std::make_unique<SessionSearch>(*stores);
  SessionSearchHost& host = *this;
  searcher_ = std::make_unique<SessionSearcher>(*keyword_search_, c_.sessionList(), c_.mainThread(),
                                                host, session_recents_.get());
  return searcher_.get();
}

// The searcher goes first because it refers to keyword_search_; the other order would leave it
// with a dangling reference.
void SearchHosting::dropSearcher() {
  searcher_.reset();
  keyword_search_.reset();
}

void SearchHosting::stopAndJoin() {
  // Tests the member instead of calling searcher(), which could build a new searcher just to stop
  // it. The object itself stays.
  if (searcher_) searcher_->stopAndJoin();
}

void SearchHosting::searchsessions(const std::optional<std::string>& text) {
  // Without a searcher only a text that asks for every session can be answered; any other text
  // does nothing.
  if (SessionSearcher* s = searcher())
    s->searchsessions(text);
  else if (listsAllSessions(text))
    listAllSessions();
}

void SearchHosting::clearSessionSearch() {
  c_.mainWindow()->sessionBrowser().sessionField()->clear();
  // Clearing the field by code starts no search, so the full listing has to be asked for here.
  searchsessions(std::nullopt);
}

void SearchHosting::listAllSessions() { c_.sessionListController().listAllSessions(); }

void SearchHosting::sessionRowsReplaced() {
  SessionBrowser& browser = c_.mainWindow()->sessionBrowser();
  SessionTableModel& model = browser.sessionModel();
  // The hiding mode is set before the rows, so the new rows come in under the current mode.
  model.setHideNames(c_.preferences().hide_names);
  model.setRows(c_.sessionList().rows());
  browser.refreshSessionTable();
}

void SearchHosting::showFirstSessionRow() {
  SessionBrowser& browser = c_.mainWindow()->sessionBrowser();
  if (browser.sessionModel().rows()->empty()) return;
  browser.selectSessionRow(0, true);
  // Called directly so the session is shown without relying on a selection signal. If a signal
  // already showed it, the controller sees the same id and returns.
  c_.sessionListController().sessionTableSelectionDidChange();
}

void SearchHosting::sessionSearchProgress(bool running) {
  c_.mainWindow()->sessionBrowser().sessionSearchProgress()->setVisible(running);
}

bool SearchHosting::updateParse() const { return c_.updateParse(); }

// The text is read back as UTF-8, the encoding toStdString() gave it when it left the field, so
// letters outside ASCII survive.
void SearchHosting::foundNothing(const std::string& text) {
  // On the table and the status line, with what was looked for.
  c_.setTableMessage(QString::fromStdString("\nNo sessions found for \"" + text + "\""));
}

}  // namespace tarnwick
