#pragma once

// A session's entry in SupportDict, the import's bookkeeping: what the import
// knows of one session (its date, hero, site, error word and the files it was
// read from). The import keeps it; the session list, the replayer and the HUD
// read copies of it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Read access to one session's entry in SupportDict: a dictionary of
// strings kept in "sessions.plist". Its keys are known only to
// SessionEntry.cpp; everyone else goes through the named accessors. A view
// reads an entry where it stands (in SupportDict's own dictionary, under its
// lock) without copying it, and must not outlive it.
class SessionEntryView {
 public:
  explicit SessionEntryView(const PlistValue& d) : d_(&d) {}

  // ---- what the site parsers write

  // The session's start, "%Y/%m/%d %H:%M"; "" when absent.
  const std::string& date() const;
  // The hero's player name; "" when absent.
  const std::string& heroName() const;
  // Session type: "Cash", "SNG" (Full Tilt sit-and-go), "HU" (a tournament
  // at a two-seat table), "MTT"; "" when absent.
  const std::string& sessionType() const;
  bool isCash() const;
  // Site: "PS", "FT", "FF" (Full Tilt .fr); "" when absent.
  const std::string& site() const;
  bool isFullTilt() const;  // "FT" or "FF"
  // True when the entry holds the date, hero, type and site the stores need.
  bool hasStoreFacts() const;
  // Seats of the table; nullopt when absent (a text is read as a session
  // file number: leading digits, 0 without any).
  std::optional<int> seats() const;
  bool realMoney() const;
  // Currency code (2 euro, 3 pound); absent for dollars.
  std::optional<int> currency() const;
  // Stakes text of a limit game, blinds text of a no-limit or pot-limit
  // game; nullopt when absent.
  std::optional<std::string> limitStakes() const;
  std::optional<std::string> noLimitBlinds() const;
  // Full Tilt tournament marks: stack depth "ds" deep, "ss" shallow; speed
  // "tu" turbo, "st" super turbo. "" when absent.
  const std::string& stackDepth() const;
  const std::string& speed() const;

  // ---- what the import driver writes

  // Game: "lh" limit, "nl" no-limit, "ph" pot-limit, "mh" mixed hold'em.
  const std::string& game() const;
  // The hero's first seat, when the entry holds one.
  std::optional<int> heroSeat() const;
  // The table name of a tournament at its last import with a live record.
  std::optional<std::string> liveTable() const;

  // Where the session stands with the stores.
  enum class ParseState {
    Stored,   // no mark: stored
    New,      // must be stored
    Storing,  // the session writer is storing it (cut short when found at launch)
    Other,    // a mark of another value
  };
  ParseState parseState() const;
  bool hasParseState() const { return parseState() != ParseState::Stored; }

  // The error word of a failed parse: the session is never stored or listed.
  const std::string& error() const;
  bool hasError() const;

  // The session's index, statistics and results records are being written;
  // found at the next import, the session is imported again.
  bool writersPending() const;

  // ---- file records

  // File records (path, size, first hand id) run from n = 0 without gaps;
  // at most kMaxFiles of them.
  static constexpr int kMaxFiles = 100;
  int fileCount() const;
  std::string filePath(int n) const;
  std::string fileSize(int n) const;
  std::string fileHand(int n) const;

  // ---- raw access by key
  // For tests that build or check an entry as it is stored; the program
  // uses the accessors above.
  static constexpr const char* kWritersPending = "ix";
  // The string under `key`, "" when absent.
  const std::string& get(std::string_view key) const { return d_->str(key); }
  bool has(std::string_view key) const { return d_->contains(key); }

 protected:
  const PlistValue* d_;
};

// One session's entry, owned: a value type. SupportDict hands out copies and
// takes them back whole; the parsers and the import driver fill one.
class SessionEntry : public SessionEntryView {
 public:
  SessionEntry() : SessionEntryView(own_), own_(PlistValue::dict()) {}
  explicit SessionEntry(PlistValue d)
      : SessionEntryView(own_), own_(d.isDict() ? std::move(d) : PlistValue::dict()) {}
  SessionEntry(const SessionEntry& o) : SessionEntryView(own_), own_(o.own_) {}
  SessionEntry(SessionEntry&& o) noexcept : SessionEntryView(own_), own_(std::move(o.own_)) {}
  SessionEntry& operator=(const SessionEntry& o) {
    own_ = o.own_;
    return *this;
  }
  SessionEntry& operator=(SessionEntry&& o) noexcept {
    own_ = std::move(o.own_);
    return *this;
  }

  void setDate(std::string date);
  void setHeroName(std::string name);
  void setSessionType(std::string type);
  void setSite(std::string site);
  void setSeats(int seats);
  // Players of the session.
  void setPlayerCount(int count);
  void setRealMoney(bool real);
  // Written only when not 1 (dollars).
  void setCurrency(int code);
  void setLimitStakes(std::string stakes);
  void setNoLimitBlinds(std::string blinds);
  // The tournament's winner, when known.
  void setTournamentWinner(std::string name);
  // The first hand at the final table (above 0).
  void setFinalTableHand(int hand);
  void setStackDepth(std::string depth);
  void setSpeed(std::string speed);
  // "ti": a tier tournament.
  void setTier(std::string tier);
  void setGame(std::string game);
  void setLiveTable(std::string table);
  // Sets New or Storing; Stored removes the mark.
  void setParseState(ParseState state);
  void setError(std::string word);
  void setWritersPending();
  void clearWritersPending();

  void setFileRecord(int n, std::string path, std::string size, std::string hand);
  // Files a summary file as the next free file record counted from 1; false
  // when the entry is full.
  bool addSummaryFile(std::string path);

  // Raw access by key, for tests (see above).
  void set(std::string_view key, std::string value) { own_.set(key, PlistValue(std::move(value))); }
  void erase(std::string_view key) { own_.erase(key); }

  const PlistValue& plist() const& { return own_; }
  PlistValue plist() && { return std::move(own_); }
  bool operator==(const SessionEntry& o) const { return own_ == o.own_; }

 private:
  PlistValue own_;
};

}  // namespace tarnwick
