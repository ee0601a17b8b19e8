/*
 * Describes the columns, indexes and links of the four SQLite stores as data and turns that data
 * into the SQL that creates them. The table of hand fields feeds both the Hands table and the
 * lookup of a column's name, so the two agree by construction. The make functions build one schema
 * per store, storeSchema keeps them for the life of the program, and schemaStatements walks a
 * schema to write its tables and indexes. The statistics store also gets a change log kept by
 * triggers, which is written as SQL text because the table descriptions cannot express it.
 * Statements have to run in the order they are returned, since an index or trigger needs its table
 * to exist.
 */
#include "database/Schema.h"

#include "platform/sql/Sql.h"

namespace tarnwick {

namespace {

using sql::quoteIdentifier;

constexpr ColumnType I = ColumnType::Integer;
constexpr ColumnType T = ColumnType::Text;

// handFieldInfo indexes this table by the enum value, so the entries must stand in the order of
// HandField; a swapped pair would compile and give the wrong column. An entry too many is a
// compile error, but a forgotten one is not: std::array fills the end with an empty entry. The two
// flags say whether the field has one column per seat and whether it holds text. Three families
// share the prefix "position" and differ by what follows the seat number: position3,
// position3range, position3other.
constexpr std::array<HandFieldInfo, kHandFieldCount> kHandFields = {{
    {HandField::handid, "handid", "", false, false},
    {HandField::handname, "handname", "", false, true},
    {HandField::anamount, "anamount", "", false, false},
    {HandField::sbamount, "sbamount", "", false, false},
    {HandField::bbamount, "bbamount", "", false, false},
    {HandField::sbplayer, "sbplayer", "", false, true},
    {HandField::bbplayer, "bbplayer", "", false, true},
    {HandField::btplayer, "btplayer", "", false, true},
    {HandField::pcount, "pcount", "", false, false},
    {HandField::board, "board", "", false, true},
    {HandField::madehandspreflop, "madehandspreflop", "", false, true},
    {HandField::madehandsflop, "madehandsflop", "", false, true},
    {HandField::madehandsturn, "madehandsturn", "", false, true},
    {HandField::madehandsriver, "madehandsriver", "", false, true},
    {HandField::winstreet, "winstreet", "", false, false},
    {HandField::totalpot, "totalpot", "", false, false},
    {HandField::mainpot, "mainpot", "", false, false},
    {HandField::mainpotwinnerseat, "mainpotwinnerseat", "", false, false},
    {HandField::mainpotwinnername, "mainpotwinnername", "", false, true},
    {HandField::sidepotcount, "sidepotcount", "", false, false},
    {HandField::tiepotcount, "tiepotcount", "", false, false},
    {HandField::uncalled, "uncalled", "", false, false},
    {HandField::totalrake, "totalrake", "", false, false},
    {HandField::plays, "plays", "", false, true},
    {HandField::allins, "allins", "", false, true},
    {HandField::stack, "stack", "", true, false},
    {HandField::cards, "cards", "", true, true},
    {HandField::change, "change", "", true, false},
    {HandField::rake, "rake", "", true, false},
    {HandField::fold, "fold", "", true, false},
    {HandField::sittingout, "sittingout", "", true, false},
    {HandField::position, "position", "", true, false},
    {HandField::positionrange, "position", "range", true, false},
    {HandField::positionother, "position", "other", true, false},
    {HandField::flagp, "flagp", "", true, true},
    {HandField::flagf, "flagf", "", true, true},
    {HandField::flagt, "flagt", "", true, true},
    {HandField::flagr, "flagr", "", true, true},
    {HandField::betsp, "betsp", "", true, false},
    {HandField::betsf, "betsf", "", true, false},
    {HandField::betst, "betst", "", true, false},
    {HandField::betsr, "betsr", "", true, false},
    {HandField::betsa, "betsa", "", true, false},
    {HandField::callsp, "callsp", "", true, false},
    {HandField::callsf, "callsf", "", true, false},
    {HandField::callst, "callst", "", true, false},
    {HandField::callsr, "callsr", "", true, false},
    {HandField::callsa, "callsa", "", true, false},
    {HandField::raisesp, "raisesp", "", true, false},
    {HandField::raisesf, "raisesf", "", true, false},
    {HandField::raisest, "raisest", "", true, false},
    {HandField::raisesr, "raisesr", "", true, false},
    {HandField::raisesa, "raisesa", "", true, false},
    {HandField::betratio, "betratio", "", true, true},
    {HandField::winpot, "winpot", "", true, false},
    {HandField::tiepot, "tiepot", "", true, false},
    {HandField::sidepot, "sidepot", "", true, false},
}};

// Lays the columns out in HandField order, with the ten seats of a family side by side. Counting
// from 0 without the id, the 25 single columns take 0 to 24, stack0 to stack9 take 25 to 34 and
// cards0 is 35. With the 32 families and the session link that makes 25 + 320 + 1 = 346 columns.
std::vector<ColumnDef> handColumns() {
  std::vector<ColumnDef> cols;
  for (const auto& f : kHandFields) {
    ColumnType type = f.text ? T : I;
    if (!f.perSeat) {
      cols.push_back({std::string(f.prefix), type});
    } else {
      for (int n = 0; n < kSeatCount; ++n) cols.push_back({handColumnName(f.field, n), type});
    }
  }
  // The name must equal the parent column given for Hands in makeSessionsSchema: schemaStatements
  // finds the link by comparing names, and a mismatch would drop the foreign key without an error.
  cols.push_back({"session_fk", I});
  return cols;
}

// Two chains hang from a session: Players with their Ranges, and Hands with their Actions. Each
// child names its parent's id and is deleted with it, so removing one session row clears both
// chains. SQLite does this only on a connection that has foreign keys switched on.
StoreSchema makeSessionsSchema() {
  StoreSchema s{StoreKind::Sessions, {}};
  TableDef sessions{"Sessions", true,
                    {{"sessionid", T}, {"hero", T}, {"site", T}, {"type", T}, {"real", T},
                     {"sessiondate", I}, {"lasthand", I}, {"seats", I}, {"twinner", T},
                     {"buyin", I}, {"fee", I}, {"game", T}, {"limitlimits", T},
                     {"nolimitblinds", T}},
                    "", "", {{"sessionid"}}, {}};
  // The fourteen fixed columns come first, so bust0 is column 14 counting from 0 without the id.
  for (int n = 0; n < kSeatCount; ++n) sessions.columns.push_back({"bust" + std::to_string(n), I});
  s.tables.push_back(std::move(sessions));
  // The index on the parent link serves reading a session's players and also the cascade, which
  // would otherwise scan the whole table for the children of each deleted parent. Ranges and
  // Actions have theirs for the same reason.
  s.tables.push_back({"Players", true,
                      {{"pxkey", T}, {"name", T}, {"site", T}, {"busthand", I}, {"session_fk", I}},
                      "session_fk", "Sessions", {{"session_fk"}}, {}});
  s.tables.push_back({"Ranges", true,
                      {{"rangeid", I}, {"firsthand", I}, {"lasthand", I}, {"seatind", I},
                       {"stack", I}, {"tablename", T}, {"player_fk", I}},
                      "player_fk", "Players", {{"player_fk"}}, {}});
  // With handid second, the index gives a session's hands in handid order and lets a read of hands
  // after a given handid start at the right place instead of filtering the whole session. Its
  // leading session_fk serves the cascade too.
  s.tables.push_back({"Hands", true, handColumns(), "session_fk", "Sessions",
                      {{"session_fk", "handid"}}, {}});
  s.tables.push_back({"Actions", true,
                      {{"actionid", I}, {"street", I}, {"action", I}, {"amount", I}, {"seat", I},
                       {"hand_fk", I}},
                      "hand_fk", "Hands", {{"hand_fk"}}, {}});
  return s;
}

// Records, periods and totals end in the same list of blob columns, one per entry of
// kStatisticsPositions, so a change to that list changes all three tables. Player and session are
// plain integers without a foreign key here: deleting a row from the players or sessions table
// does not clear the rows that refer to it.
StoreSchema makeStatisticsSchema() {
  StoreSchema s{StoreKind::Statistics, {}};
  std::vector<ColumnDef> blobs;
  for (auto position : kStatisticsPositions) blobs.push_back({std::string(position), ColumnType::Blob});
  s.tables.push_back({std::string(kStatisticsPlayersTable), true, {{"name", T}}, "", "", {},
                      {"name"}});
  s.tables.push_back({std::string(kStatisticsSessionsTable), true, {{"name", T}, {"date", I}}, "",
                      "", {}, {"name"}});
  // The change log triggers name the session and date columns of this table in their SQL text, so
  // renaming either one means changing the triggers as well.
  std::vector<ColumnDef> records = {{"player", I}, {"session", I}, {"date", I}, {"counted", I}};
  records.insert(records.end(), blobs.begin(), blobs.end());
  // A session holds at most one record per player. The unique pair leads with the session and so
  // also serves lookups by session, while the separate index serves one player's records in date
  // order.
  s.tables.push_back({std::string(kStatisticsRecordsTable), true, std::move(records), "", "",
                      {{"player", "date"}}, {"session", "player"}});
  std::vector<ColumnDef> periods = {{"player", I}, {"period", I}, {"sessions", I}};
  periods.insert(periods.end(), blobs.begin(), blobs.end());
  s.tables.push_back({std::string(kStatisticsPeriodsTable), true, std::move(periods), "", "", {},
                      {"player", "period"}});
  // Unlike the other statistics tables this one has no unique key, so the schema itself does not
  // limit it to a single row.
  std::vector<ColumnDef> totals = {{"sessions", I}};
  totals.insert(totals.end(), blobs.begin(), blobs.end());
  s.tables.push_back({std::string(kStatisticsTotalsTable), true, std::move(totals), "", "", {}, {}});
  return s;
}

StoreSchema makeIndexSchema() {
  StoreSchema s{StoreKind::Index, {}};
  // Adds a table without an id column, parent or unique key. Nothing in the schema refuses a
  // repeated row, so a writer has to delete a session's rows before it inserts them again.
  auto add = [&](std::string name, std::vector<ColumnDef> cols,
                 std::vector<std::vector<std::string>> idx) {
    s.tables.push_back({std::move(name), false, std::move(cols), "", "", std::move(idx), {}});
  };
  // Every table also by session: its writer replaces a session's rows.
  add("PlayerSessions", {{"sessionName", T}, {"playerName", T}, {"sessionDate", I}},
      {{"playerName", "sessionName"}, {"sessionName"}});
  add("DateSessions",
      {{"timeString", T}, {"sessionName", T}, {"dateString", T}, {"timeZoneString", T},
       {"sessionDate", I}},
      {{"dateString"}, {"sessionName"}});
  add("SiteSessions", {{"siteName", T}, {"sessionDate", I}, {"sessionName", T}},
      {{"siteName"}, {"sessionName"}});
  add("TypeSessions", {{"sessionName", T}, {"sessionDate", I}, {"sessionType", T}},
      {{"sessionType"}, {"sessionName"}});
  add("GameSessions", {{"sessionName", T}, {"sessionDate", I}, {"sessionGame", T}},
      {{"sessionGame"}, {"sessionName"}});
  add("SeatMaxSessions", {{"sessionName", T}, {"sessionSeats", I}, {"sessionDate", I}},
      {{"sessionSeats"}, {"sessionName"}});
  add("TourneyBuyinSessions",
      {{"sessionDate", I}, {"sessionName", T}, {"tourneyFee", I}, {"tourneyBuyin", I}},
      {{"tourneyBuyin"}, {"sessionName"}});
  add("AnyBlindsSessions", {{"sessionName", T}, {"sessionBlinds", T}, {"sessionDate", I}},
      {{"sessionBlinds"}, {"sessionName"}});
  add("NoLimitBlindsSessions", {{"sessionName", T}, {"sessionBlinds", T}, {"sessionDate", I}},
      {{"sessionBlinds"}, {"sessionName"}});
  add("LimitStakesSessions", {{"sessionName", T}, {"sessionLimits", T}, {"sessionDate", I}},
      {{"sessionLimits"}, {"sessionName"}});
  return s;
}

// The results pane reads a player's (or every hero's) rows between two
// start dates, oldest first: an index on the chooser and the start that
// holds every column the pane reads answers it without touching the table.
std::vector<std::string> resultsPaneIndex(const std::string& chooser) {
  // The chooser is compared for equality and so has to lead. The start date must come right after
  // it, as the first of kResultsPaneColumns, for one index walk to give both the range and the
  // order. A column the pane reads but this list lacks would send each row back to the table. The
  // index name is made from its columns, so changing the list creates a new index in an existing
  // store and leaves the former one there.
  std::vector<std::string> columns{chooser};
  for (std::string_view c : kResultsPaneColumns) columns.emplace_back(c);
  return columns;
}

StoreSchema makeResultsSchema() {
  StoreSchema s{StoreKind::Results, {}};
  // The index on id and site finds the rows to replace when a session is stored again. It is not
  // unique because a session has one row per player. The two wide indexes differ only in their
  // chooser: one serves a named player, the other every hero row at once.
  s.tables.push_back({"ResultsSessions", false,
                      {{"sessionDateEnd", I}, {"sessionPlayerIsHero", I}, {"sessionBuyin", I},
                       {"sessionFinish", I}, {"sessionType", I}, {"sessionHandCount", I},
                       {"sessionPlayer", T}, {"sessionTimeString", T}, {"sessionDuration", I},
                       {"sessionBB", I}, {"sessionGame", I}, {"sessionSite", T},
                       {"sessionCurrency", I}, {"sessionSeats", I}, {"sessionName", T},
                       {"sessionResult", I}, {"sessionTZString", T}, {"sessionPrizePool", I},
                       {"sessionMod3", I}, {"sessionMod2", I}, {"sessionDateStart", I},
                       {"sessionMod1", I}, {"sessionCost", I}, {"sessionTOD", I},
                       {"sessionID", T}},
                      "", "",
                      {{"sessionID", "sessionSite"},
                       resultsPaneIndex("sessionPlayer"),
                       resultsPaneIndex("sessionPlayerIsHero")},
                      {}});
  // The index on name and site is not unique, so keeping one row per hero and site rests on the
  // look-up that ResultsStore::addHero makes before it inserts.
  s.tables.push_back({"ResultsHeroes", false,
                      {{"heroName", T}, {"heroBankroll", I}, {"heroSite", T}}, "", "",
                      {{"heroName", "heroSite"}}, {}});
  return s;
}

std::string joinQuoted(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += quoteIdentifier(names[i]);
  }
  return out;
}

// The statistics change log and the triggers that keep it: one row per
// session and date written, with the sequence number of the latest write.
// A record moved to another date (or session) logs the one it left as well.
std::vector<std::string> statisticsChangeLogStatements() {
  const std::string log = quoteIdentifier(kStatisticsChangesTable);
  // Builds one trigger on the records table; `row` is NEW or OLD and picks which version of the
  // record is logged. The sequence number is one above the highest in the log, or 1 for an empty
  // log. A session and date already logged move to that number instead of gaining a second row: if
  // the highest is 9, a pair logged at 7 moves to 10.
  auto trigger = [&](std::string_view name, std::string_view event, std::string_view when,
                     std::string_view row) {
    const std::string r(row);
    return "CREATE TRIGGER IF NOT EXISTS " + quoteIdentifier(name) + " AFTER " +
           std::string(event) + " ON " + quoteIdentifier(kStatisticsRecordsTable) +
           std::string(when) + " BEGIN INSERT INTO " + log + " (session, date, seq) VALUES (" + r +
           ".session, " + r + ".date, (SELECT IFNULL(MAX(seq), 0) + 1 FROM " + log +
           ")) ON CONFLICT (session, date) DO UPDATE SET seq = excluded.seq; END";
  };
  // The index on seq lets each trigger find the highest number without scanning the log. An update
  // that changes the date or session fires both the Update and the Move trigger, so the new pair
  // and the one left behind get a number each. The Move condition uses IS NOT because a plain <>
  // gives NULL, and so no log entry, when either side is NULL.
  return {
      "CREATE TABLE IF NOT EXISTS " + log +
          " (session INTEGER NOT NULL, date INTEGER NOT NULL, seq INTEGER NOT NULL,"
          " PRIMARY KEY (session, date)) WITHOUT ROWID",
      "CREATE INDEX IF NOT EXISTS " +
          quoteIdentifier(std::string(kStatisticsChangesTable) + "_seq") + " ON " + log + " (seq)",
      trigger("StatisticsChangesInsert", "INSERT", "", "NEW"),
      trigger("StatisticsChangesUpdate", "UPDATE", "", "NEW"),
      trigger("StatisticsChangesMove", "UPDATE",
              " WHEN OLD.date IS NOT NEW.date OR OLD.session IS NOT NEW.session", "OLD"),
      trigger("StatisticsChangesDelete", "DELETE", "", "OLD"),
  };
}

}  // namespace

const std::array<HandFieldInfo, kHandFieldCount>& handFields() { return kHandFields; }

// Does no range check: the field must be one of the enum's values.
const HandFieldInfo& handFieldInfo(HandField field) {
  return kHandFields[static_cast<std::size_t>(field)];
}

// The seat goes between prefix and suffix, so positionrange at seat 3 gives "position3range". A
// single field ignores the seat. The seat is not checked, and one outside 0 to 9 gives a name that
// Hands does not have.
std::string handColumnName(HandField field, int seat) {
  const HandFieldInfo& f = handFieldInfo(field);
  std::string name(f.prefix);
  if (f.perSeat) name += std::to_string(seat);
  name += f.suffix;
  return name;
}

// The names are built once, on the first call, and the returned view points into that static
// array, so callers may keep it. A street or position out of range gives an empty view, which
// statisticsCounterColumns uses as its range test.
std::string_view statisticsTableName(int street, int position) {
  static const auto names = [] {
    std::array<std::string, kStatisticsStreetCount * kStatisticsPositionCount> n;
    for (int s = 0; s < kStatisticsStreetCount; ++s)
      for (int p = 0; p < kStatisticsPositionCount; ++p)
        n[static_cast<std::size_t>(s * kStatisticsPositionCount + p)] =
            "PlayerStatistics" + std::string(kStatisticsStreets[static_cast<std::size_t>(s)]) +
            std::string(kStatisticsPositions[static_cast<std::size_t>(p)]);
    return n;
  }();
  if (street < 0 || street >= kStatisticsStreetCount || position < 0 ||
      position >= kStatisticsPositionCount)
    return {};
  return names[static_cast<std::size_t>(street * kStatisticsPositionCount + position)];
}

// Each stem is followed by all of its suffixes before the next stem begins, so the order of both
// lists fixes the order of the columns. Streets 0 to 4 share one list and the later ones use the
// showdown stems; there, position 9 alone has the extra "SSS" column at the end. A pair out of
// range gives an empty list. The references stay valid because the lists are static.
const std::vector<std::string>& statisticsCounterColumns(int street, int position) {
  static const std::vector<std::string> none;
  static const auto build = [](auto stems, bool sss) {
    std::vector<std::string> cols;
    for (auto stem : stems)
      for (auto suffix : kStatisticsSuffixes) cols.push_back(std::string(stem) + std::string(suffix));
    if (sss) cols.push_back("SSS");
    return cols;
  };
  static const std::vector<std::string> streetCols = build(kStatisticsStreetStems, false);
  static const std::vector<std::string> showdownCols = build(kStatisticsShowdownStems, false);
  static const std::vector<std::string> showdownBTCols = build(kStatisticsShowdownStems, true);
  if (statisticsTableName(street, position).empty()) return none;
  if (street < 5) return streetCols;
  return position == 9 ? showdownBTCols : showdownCols;
}

// The first call builds all four schemas, whichever kind is asked for, and later calls return the
// same objects. Initialising function statics is thread-safe, so threads may make that first call
// together.
const StoreSchema& storeSchema(StoreKind kind) {
  static const StoreSchema sessions = makeSessionsSchema();
  static const StoreSchema index = makeIndexSchema();
  static const StoreSchema statistics = makeStatisticsSchema();
  static const StoreSchema results = makeResultsSchema();
  switch (kind) {
    case StoreKind::Sessions: return sessions;
    case StoreKind::Index: return index;
    case StoreKind::Statistics: return statistics;
    case StoreKind::Results: return results;
  }
  return sessions;
}

std::string_view storeRelativePath(StoreKind kind) {
  switch (kind) {
    case StoreKind::Index: return "s2/s2.qvdb";
    case StoreKind::Statistics: return "s3/s3.qvdb";
    case StoreKind::Results: return "s4/s4.qvdb";
    // The sessions store is spread over shard files and has no single path, so it gives an empty
    // view that callers must handle before opening anything.
    case StoreKind::Sessions: break;
  }
  return {};
}

// The statements can be run on each opening, since they skip whatever exists already. For the same
// reason they never alter a table: a column added to a schema reaches new stores, but not a store
// whose table was created without it.
std::vector<std::string> schemaStatements(StoreKind kind) {
  std::vector<std::string> out;
  for (const TableDef& t : storeSchema(kind).tables) {
    std::string ddl = "CREATE TABLE IF NOT EXISTS " + quoteIdentifier(t.name) + " (";
    bool first = true;
    // An INTEGER PRIMARY KEY is SQLite's own row id under a name, which gives children a stable id
    // to refer to. A table with this column must leave `primaryKey` empty, because SQL allows only
    // one primary key per table.
    if (t.hasIdColumn) {
      ddl += "\"id\" INTEGER PRIMARY KEY";
      first = false;
    }
    for (const ColumnDef& c : t.columns) {
      if (!first) ddl += ", ";
      first = false;
      ddl += quoteIdentifier(c.name);
      ddl += c.type == ColumnType::Integer ? " INTEGER"
             : c.type == ColumnType::Text  ? " TEXT"
                                           : " BLOB";
      if (c.name == t.parentColumn)
        ddl += " REFERENCES " + quoteIdentifier(t.parentTable) + "(\"id\") ON DELETE CASCADE";
    }
    if (!t.primaryKey.empty()) ddl += ", PRIMARY KEY (" + joinQuoted(t.primaryKey) + ")";
    if (!t.unique.empty()) ddl += ", UNIQUE (" + joinQuoted(t.unique) + ")";
    ddl += ")";
    if (!t.primaryKey.empty()) ddl += " WITHOUT ROWID";
    out.push_back(std::move(ddl));
    // The name joins table and columns, such as Hands_session_fk_handid, which keeps names
    // distinct within the store. That matters because IF NOT EXISTS goes by name alone and would
    // silently skip a second index of the same name.
    for (const auto& idx : t.indexes) {
      std::string name = t.name;
      for (const auto& c : idx) name += "_" + c;
      out.push_back("CREATE INDEX IF NOT EXISTS " + quoteIdentifier(name) + " ON " +
                    quoteIdentifier(t.name) + " (" + joinQuoted(idx) + ")");
    }
  }
  // These come last because a trigger can only be created on a table that exists, and the records
  // table is made in the loop above.
  if (kind == StoreKind::Statistics)
    for (std::string& ddl : statisticsChangeLogStatements()) out.push_back(std::move(ddl));
  return out;
}

}  // namespace tarnwick
