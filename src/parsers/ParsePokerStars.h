#pragma once

// The PokerStars hold'em parser: turns the text lines of one session (one
// cash table or one tournament) into one session and the session's entry for
// SupportDict.
//
//   ParsePokerStars parser;
//   parser.setHandBuilder(&importHand);          // optional: the import's own
//   ParseResult r = parser.parse({lines, sessionId});
//   // r.ok(): r.session the session, r.entry its entry, r.hudTable the last
//   // table name; the HandBuilder holds the session's game type, real-money
//   // flag and session type.
//
// One English wording is known (the French and Italian clients' files are
// read with it). Nothing is given back unless the whole session parsed.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/SessionFile.h"
#include "parsers/HandBuilder.h"
#include "parsers/HandParser.h"
#include "parsers/LiveParser.h"
#include "parsers/Scanner.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

class ParsePokerStars : public HandParser, public LiveParser {
 public:
  ParsePokerStars();
  ~ParsePokerStars() override = default;

  // The hand under construction to use (the import's); without one the parser
  // uses a builder of its own.
  void setHandBuilder(HandBuilder* hand) { h_ = hand ? hand : &ownHand_; }
  HandBuilder& handBuilder() { return *h_; }

  // Parses one session's lines. On success the result holds the session, its
  // entry and the last hand's table name; on failure its error, and nothing
  // else. A live file (its newest file is still being written): when the
  // lines end inside the session's last hand, that hand is "not yet written"
  // and the complete hands before it are the session.
  ParseResult parse(const ParseInput& input) override;

  // A table still being played, parsed as it grows without its earlier
  // hands being parsed again. `sealed`: the lines of hands that are complete
  // and will not change (the first call: from the session's first title;
  // each later call: from the title after the hands given before; may be
  // empty). `open`: the lines of the newest hand, which the client may still
  // be writing (may be empty); it is parsed on top of the kept hands for this
  // result only. The result is what parse() gives for all the lines so far of
  // a live file, but for the hands let go of (see liveLetGo()). A failure in
  // the sealed lines leaves nothing to go on (liveBroken()); a failure in the
  // open hand leaves the kept hands as they were.
  // With `lend`, the result's session takes the kept hands rather than a
  // copy of them: they must be given back with liveGiveBack() before the
  // next call.
  ParseResult parseLive(std::span<const std::string> sealed, std::span<const std::string> open,
                        const std::string& sessionName, bool lend = false) override;
  // The hands of a session that parseLive lent, back (the newest hand's is
  // dropped); false when none were lent or these are not all of them.
  bool liveGiveBack(std::vector<SessionHand>&& hands) override;
  // Hands were lent and not given back: the kept state is incomplete.
  bool liveLent() const override { return liveLent_ >= 0; }
  bool liveBroken() const override { return liveBroken_; }
  // Hands kept from the sealed lines so far, held or let go.
  std::size_t liveHands() const override { return session_.handCount(); }
  // The session kept from the sealed lines (between parseLive calls).
  const SessionFile& liveSession() const override { return session_; }
  // Lets go of the hands kept, keeping `notHeld` (what the readers read of
  // every hand up to the last kept one) instead: the next results hold only
  // the hands parsed after. A hand of the number of one let go then fails
  // the parse. False while hands are lent.
  bool liveLetGo(HandsNotHeld notHeld) override;
  // The number of first kept hands the last parseLive() left as they were
  // (a hand of a number already kept replaces it in place).
  std::size_t liveUnchangedHands() const override { return liveUnchanged_; }
  HandBuilder& liveHandBuilder() override { return *h_; }

  // PokerStars summary files give no results: nothing is done.
  void parsePSSummary(std::span<const std::string> lines, PlistValue& resultsDict,
                      int& errCode) {}

  // The seat index of the hero from the first seat line carrying its name,
  // looking from lines[from]; -1 at "*** HOLE CARDS ***" or the end.
  int getHeroSeat(std::span<const std::string> lines, size_t from) const;

 protected:
  // The markers of the format.
  struct Keywords {
    std::string_view hand_title_start = "PokerStars Game #";
    // Newer clients title their hands "PokerStars Hand #" where older ones
    // wrote "PokerStars Game #"; the rest of the hand is the same.
    std::string_view hand_title_start_newer = "PokerStars Hand #";
    std::string_view hand_title_end = ": ";
    std::string_view tournament_start = ": Tournament #";
    std::string_view tournament_end = ", ";
    std::string_view freeroll = "Freeroll ";
    std::string_view fpp = "FPP ";
    std::string_view table_start = "Table '";
    std::string_view table_end = "'";
    std::string_view play_money = "(Play Money)";
    std::string_view button_seat_start = "Seat #";
    std::string_view blind_start = " (";
    std::string_view level_tourney = " Level ";
    std::string_view blind_divider = "/";
    std::string_view date_start = "- ";
    std::string_view dealt_to = "Dealt to ";
    std::string_view hole_cards = " [";
    std::string_view chat_line = " said, \"";
    std::string_view seat_start = "Seat ";
    std::string_view stack_start = " (";
    std::string_view small_blind_post = ": posts small blind ";
    std::string_view big_blind_post = ": posts big blind ";
    std::string_view ante_post = ": posts the ante ";
    std::string_view both_blind_post = ": posts small & big blinds ";
    std::string_view hole_card_line = "*** HOLE CARDS ***";
    std::string_view flop_line = "*** FLOP ***";
    std::string_view turn_line = "*** TURN ***";
    std::string_view river_line = "*** RIVER *** ";
    std::string_view flop_cards_start = " [";
    std::string_view turn_card_start = "] [";
    std::string_view cards_end = "]";
    std::string_view uncalled_bet = "Uncalled bet (";
    std::string_view uncalled_returned_to = "returned to ";
    std::string_view collected = " collected ";
    std::string_view collected_from_pot = " from pot";
    std::string_view collected_from_main = " from main pot";
    std::string_view collected_from_side = " from side pot";
    std::string_view multi_sidepot = " from side pot-";
    std::string_view finished_tournament = " finished the tournament in ";
    std::string_view doesnt_show = ": doesn't show hand";
    std::string_view shows_cards = ": shows [";
    std::string_view mucked_cards = " mucked [";
    std::string_view showdown_line = "*** SHOW DOWN ***";
    std::string_view summary_line = "*** SUMMARY ***";
    std::string_view summary_showed = " showed [";
    std::string_view total_pot = "Total pot ";
    std::string_view rake = "| Rake ";
    std::string_view board = "Board [";
    std::string_view check_action = ": checks ";
    std::string_view fold_action = ": folds ";
    std::string_view call_action = ": calls ";
    std::string_view bet_action = ": bets ";
    std::string_view raise_action = ": raises ";
    std::string_view raise_to = " to ";
    std::string_view allin = " and is all-in";
    std::string_view joins_table = " joins the table";
    std::string_view joins_at_seat = "at seat #";
    std::string_view leaves_table = " leaves the table";
    std::string_view sitting_out = " is sitting out";
    std::string_view out_of_hand = " out of hand (";
  };

  // ---- session steps ----
  virtual void initParserKeywords();
  void initGlobals();
  void initSessionGlobals();
  // Each answers true on failure, with err set.
  virtual bool getAllSessionInfo(const std::string& sessionName, int& err);
  bool getSessionInfoFromFirstLine(std::string_view title, int& err);
  virtual int sessionTypeFromTitle(std::string_view title) const;
  void getCurrency(std::string_view title);
  virtual void getSessionIDandBuyinAndFee(std::string_view title, Scanner& sc);
  // 0, or the error of an unreadable blind.
  virtual int getBlinds(Scanner& sc);
  virtual void getDateAndTime(Scanner& sc);
  // Reads the table name of a table line into parser_table_name; false when
  // it has none. `end` gets the position after the name.
  virtual bool getTableName(std::string_view line, size_t* end);
  virtual void getNewTournamentTableName(std::string_view line);
  virtual std::string displayTitlePrefix() const { return "PokerStars #"; }
  void initTitleForSession(const std::string& sessionName);
  bool getHeroName(size_t from, int& err);
  void addHeaderToSession(const std::string& sessionName);
  void putHeroInNewSeat();

  // ---- hand loop ----
  // Parses the hands from pos_ to the end of lines_; `firstHand`: the first
  // of them is the session's first hand.
  void parseHands(int& err, bool firstHand = true);
  // The hands of another game passed over so far.
  int otherGameHandCount() const;
  // Steps of one hand before the seats; -1/-2/-30 on failure. Leaves pos_ at
  // the first seat line.
  virtual int handSetUp(std::string_view title);
  int findPlayersAndStacks();
  void findMissingPlayers();
  void updatePlayerRecords();
  // 0, or the error that ends the parse.
  virtual int findBlindsAndPosts();
  virtual bool isPostsEnd(std::string_view line) const;
  // The hole cards, betting rounds and showdown, up to the first line of the
  // pots won; the three hooks take the lines the layouts read differently.
  int actionSection();
  // A line read before the street test (none in this layout).
  virtual bool handleActionSectionPreamble(std::string_view) { return false; }
  // A line naming a pot won: the action section ends there.
  virtual bool isPotLine(std::string_view line) const;
  // A line none of the shared tests took (a player joining here); false when
  // it is kept as plain text.
  virtual bool handleOtherActionLine(std::string_view line);
  // A flop, turn or river line: true when the line was one.
  bool handleStreetLine(std::string_view line);
  void handleDealtTo(std::string_view line);
  // The two cards after `keywordSize` characters of `rest` become the seat's.
  void handleCardsShown(std::string_view rest, size_t keywordSize, int seat);
  bool isChatLine(std::string_view line, int* seat) const;
  bool lineStartsWithPlayerName(std::string_view line, int* seat) const;
  virtual bool isPlayerActionLine(std::string_view line, int seat) const;
  virtual void handlePlayerActionLine(std::string_view line, int seat);
  bool handleUncalledBet(std::string_view line);
  // Older files return the unmatched part of the last bet without an
  // "Uncalled bet" line. At the end of each betting round, what the seat
  // that put in the most this round put in above every other seat was not
  // called: it goes back to that seat there, where later files write the
  // line (before the next street, the show down or the pots won).
  void returnUncalledBetAtStreetEnd();
  // The same at the end of the hand when no round end gave it back: the
  // money put in then exceeds the hand's total pot, and the difference goes
  // back to the player who put in the most.
  void returnUnwrittenUncalledBet();
  // The lines from the end of the action section to the summary; true when
  // the hand ends there unreadable.
  bool handlePotsWon();
  // A line of a seated player after the action: the pot it names, if any, is
  // credited; false when its amount cannot be read.
  virtual bool readPotWon(std::string_view line, int seat);
  // A line "<name> finished the tournament in 3rd place": the place stated
  // for the seat's bust-out.
  void readStatedPlace(std::string_view line, int seat);
  // `amount` won by `seat`: the winner, a big blind's walk and the stack.
  void creditPot(int seat, int64_t amount);
  void handleBustoutsAndQuits();
  void handleTableChange();
  bool doHandSummary();
  bool addInfoDictToHand(int handId);
  bool playerWonOrTied(int seat) const;
  void addWinner(int seat);
  void nextStreet(int street);

  // ---- helpers ----
  // Appends a record of the hand; counts the betting order ("id").
  void record(int seat, int code, int64_t amount = 0, std::string_view text = {},
              std::string_view chat = {});
  void textRecord(int seat, std::string_view line) { record(seat, ac::kText, 0, line); }
  void chatRecord(int seat, std::string_view line) { record(seat, ac::kText, 0, {}, line); }
  // An amount at `pos` of a line: cents (cash) or chips; negative when unreadable.
  int64_t amountAt(std::string_view line, size_t pos);
  bool isTitle(std::string_view line) const;
  bool atEnd() const { return pos_ >= lines_.size(); }
  std::string_view line() const { return lines_[pos_]; }
  bool validSeat(int seat) const { return seat >= 0 && seat < seatLimit(); }
  int seatLimit() const;
  int playerIndex(const std::string& name) const;
  int addPlayer(const std::string& name, int seat);
  SessionStretch* firstOpenStretch(const std::string& name);
  SessionStretch* lastStretch(const std::string& name);
  bool tournament() const { return h_->session_type == 2; }
  // A new session from the first hand of lines_: its values read, no hand
  // kept. True on failure, with err set.
  bool startSession(const std::string& sessionName, int& err);
  // The session, its entry and table name from the state after the hands
  // parsed; `keep` leaves the parser's session as it was (a copy is given).
  // `lend`: with `keep`, the session's hands are moved to the result.
  void finishResult(const std::string& sessionName, ParseResult& result, bool keep,
                    bool lend = false);

  // Copied only by parseLive, and moved back, to put the kept state back
  // after the open hand.
  ParsePokerStars(const ParsePokerStars&) = default;
  ParsePokerStars& operator=(const ParsePokerStars&) = default;
  ParsePokerStars& operator=(ParsePokerStars&&) = default;

  Keywords kw_;
  HandBuilder ownHand_;
  HandBuilder* h_ = &ownHand_;
  bool liveFile_ = false;

  std::span<const std::string> lines_;
  size_t pos_ = 0;
  SessionFile session_;
  std::unordered_map<std::string, int> players_;  // name -> player record

  // Sets session_date from the title's date and time texts.
  void setSessionDate(const std::string& date, const std::string& timeText);
  // The date and time texts of the title the scanner reads, from its place
  // on (the scanner moves past them); false when the title has no date.
  bool readTitleDateAndTime(Scanner& sc, std::string& date, std::string& timeText);

  // Session values.
  std::string parser_display_title;
  std::string session_date;
  std::string parser_hero_name;
  std::string parser_table_name;
  std::string parser_prev_table_name;
  std::string parser_game_name;
  std::string parser_currency_symbol;
  std::string parser_limits_or_blinds;
  std::string parser_tournament_id;
  std::string parser_play_buyin_string;
  // 1 dollar, 2 euro, 3 pound (header and entry "cs" when not 1).
  int parser_currency_type = 1;
  int game_type = 2;
  int hand_type = 2;
  bool mixed_limits = false;  // a hand played at another limit than the first
  int sessionGameType() const { return mixed_limits ? 4 : game_type; }
  double parser_buyin = 0;
  // A knock-out's bounty, paid with the buy-in ("$1.00+$0.25+$0.15"); 0 else.
  double parser_bounty = 0;
  double parser_fee = 0;
  int parser_hand_number = 0;
  std::array<std::string, kMaxSeats> prev_hand_names;
  int tourney_winner = -1;
  // Hands of another game passed over, by their game's code.
  std::map<ParseError, int> other_game_hands;
  int hero_first_hand_seat = -1;
  int hero_seat_index = -1;
  int final_table_hand = 0;

  // Hand values.
  int action_index = 0;
  int action_code = ac::kText;
  bool before_deal = true;
  bool section_ended = false;
  std::array<int, kMaxSeats> hand_winners{};
  int hand_winner_count = 0;
  std::vector<int> main_pot_winners;
  std::array<int64_t, kMaxSeats> parser_current_bets{};
  int64_t parser_current_bet_amount = 0;
  int64_t parser_main_pot = 0;
  std::array<bool, kMaxSeats> allin_players{};
  int allin_count = 0;
  std::array<bool, kMaxSeats> overbet_returned{};
  std::array<int, kMaxSeats> quitting_players{};
  int quit_count = 0;
  bool table_changed = false;
  int64_t prev_hero_stack = 0;
  int prev_hero_seat = -1;
  // Set when the lines ran out inside a hand.
  bool ran_out = false;
  // The hand's "Uncalled bet" line was read, or its return was inferred.
  bool uncalled_written = false;
  // The hand's text holds an "Uncalled bet" line (it returns its unmatched
  // bets itself).
  bool hand_writes_uncalled = false;
  // The seats' stacks when the current street began (after the first), and
  // the antes and dead blinds each seat put in.
  std::array<int64_t, kMaxSeats> street_start_stacks{};
  std::array<int64_t, kMaxSeats> dead_put{};
  // What each seat won in the hand.
  std::array<int64_t, kMaxSeats> pot_won{};
  // The title line of the hand being read (an index into lines_), and the
  // title of the hand a failed parse stopped in.
  size_t hand_title = 0;
  std::string failed_title_;

  // parseLive's state: the session's first hand was read, the kept state can
  // no longer be used, and the first hands its last call left as they were.
  bool liveStarted_ = false;
  bool liveBroken_ = false;
  std::size_t liveUnchanged_ = 0;
  // The number of kept hands lent with a result, -1 when none are.
  long liveLent_ = -1;
};

// Reads one hand-history file and parses all of its lines as one session
// under `sessionId` (for tools, tests and benchmarks). An unreadable file
// gives kParseTruncated.
ParseResult parsePokerStarsFile(const std::string& filePath, const std::string& sessionId,
                                bool liveFile = false);

}  // namespace tarnwick
