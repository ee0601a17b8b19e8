/*
 * Turns a property list of signed money entries per hero into a checked list in memory, and writes
 * it back after each change. Parsing accepts a file whole or refuses it whole, and both the
 * read-only path for the results pane and the store's load go through it. The store must be loaded
 * before it is edited: a refused file sets a read-only flag that every later change and save tests
 * first. Changes go to the list in memory, then through serialization, a backup and an atomic
 * write. Entries carry an id for the window and, if they came from a file, their original
 * dictionary, which takes precedence over the parsed fields when written.
 */
#include "panes/results/BankrollStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "panes/results/ResultsFilters.h"
#include "panes/results/ResultsMoney.h"
#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"
#include "platform/plist/BinaryPlistReader.h"
#include "platform/plist/PlistValue.h"
#include "platform/plist/XmlPlistCheck.h"
#include "platform/time/LocalTime.h"

namespace tarnwick::panes {

namespace {

// Amounts beyond this many units (10^11 cents) are no bankroll.
constexpr double kMaxUnits = 1e9;

// Nine digits at most keep the value below 2^32, so the conversion cannot overflow. The end
// pointer must reach the end of the key: "12x" stops at the x and is refused, as are "-1" and "
// 1". Leading zeros pass, so "007" gives 7.
std::optional<std::uint32_t> entryNumber(const std::string& key) {
  if (key.empty() || key.size() > 9) return std::nullopt;
  std::uint32_t n = 0;
  auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
  if (ec != std::errc() || p != key.data() + key.size()) return std::nullopt;
  return n;
}

// An amount may be stored as either type: a whole 50 can be an integer, 50.25 a real.
bool isNumber(const PlistValue& v) {
  return v.type() == PlistValue::Type::Real || v.type() == PlistValue::Type::Integer;
}

double numberOf(const PlistValue& v) {
  return v.type() == PlistValue::Type::Integer ? static_cast<double>(v.asInteger()) : v.asReal();
}

}  // namespace

std::optional<std::vector<Adjustment>> parseBankrollAdjustments(const std::string& bytes,
                                                                std::string* message) {
  auto refuse = [&](std::string why) -> std::optional<std::vector<Adjustment>> {
    if (message) *message = std::move(why);
    return std::nullopt;
  };
  // An empty file holds no adjustments.
  if (bytes.empty()) return std::vector<Adjustment>{};
  if (bytes.size() > kBankrollFileLimit) return refuse("the file is too large");
  // libplist reads some XML values it cannot hold as others (2^64-1 as -1,
  // a far date as 1932, "abc" as 0) and keeps only the last value of a key
  // held twice; our binary reader would do the same with the key: such a
  // file is refused, not changed.
  std::string why;
  const bool binary = PlistValue::isBinary(bytes);
  XmlPlistCheck check;
  check.maxDepth = PlistValue::kMaxDepth;
  check.values = true;
  check.firstDate = kBankrollFirstDate;
  check.lastDate = kBankrollLastDate;
  check.uniqueKeys = true;
  if (!binary && !checkXmlPlist(bytes, check, &why))
    return refuse("the file is not a readable property list: " + why);
  auto root = binary ? decodeBinaryPlist(bytes, &why, true) : PlistValue::fromXml(bytes, &why);
  if (!root) return refuse("the file is not a readable property list: " + why);
  if (!root->isDict()) return refuse("the file does not hold a dictionary of heroes");
  std::vector<Adjustment> out;
  for (const auto& [hero, entries] : root->dictItems()) {
    if (!entries.isDict()) return refuse("the entries of " + hero + " are not a dictionary");
    // Every entry is shown and saved again; what the window cannot show
    // would be lost at the next save, so such a file is refused instead.
    std::vector<std::pair<std::uint32_t, const PlistValue*>> numbered;
    for (const auto& [key, entry] : entries.dictItems()) {
      auto n = entryNumber(key);
      if (!n) return refuse("the key \"" + key + "\" of " + hero + " is not an entry number");
      numbered.emplace_back(*n, &entry);
    }
    // The keys are text, in which "10" sorts before "2"; sorting by number restores the order in
    // which the entries were written.
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [n, entry] : numbered) {
      const std::string where = "entry " + std::to_string(n) + " of " + hero;
      if (!entry->isDict()) return refuse(where + " is not a dictionary");
      const PlistValue* v = entry->find("v");
      const PlistValue* d = entry->find("d");
      const PlistValue* c = entry->find("c");
      const PlistValue* s = entry->find("s");
      // A field outside these four has no place in the window, so its presence refuses the whole
      // file, naming the entry and the field.
      for (const auto& [field, value] : entry->dictItems())
        if (field != "v" && field != "d" && field != "c" && field != "s")
          return refuse(where + " holds \"" + field + "\", which is not kept");
      // Types are tested before any value is read, and only on fields that are present; the reads
      // further down rely on both this and the next test.
      if ((v && !isNumber(*v)) || (d && d->type() != PlistValue::Type::Date) ||
          (c && c->type() != PlistValue::Type::Integer) ||
          (s && s->type() != PlistValue::Type::Integer))
        return refuse(where + " holds a value of the wrong type");
      // The site is the one optional field. The message names the first one missing, in the order
      // v, d, c.
      if (!v || !d || !c)
        return refuse(where + " lacks its " + (!v ? "amount (\"v\")" : !d ? "date (\"d\")"
                                                                 : "currency (\"c\")"));
      const double units = numberOf(*v);
      // The finite test is needed for NaN, which compares false with every limit and would pass
      // the range test alone. The bound also keeps the cents at or below 10^11, far inside 64
      // bits.
      if (!std::isfinite(units) || std::fabs(units) > kMaxUnits)
        return refuse(where + " holds an amount beyond any bankroll");
      const double date = d->asDate();
      if (!std::isfinite(date) || date < kBankrollFirstDate || date > kBankrollLastDate)
        return refuse(where + " holds a date that is not between " +
                      plistDateText(kBankrollFirstDate) + " and " +
                      plistDateText(kBankrollLastDate));
      if (c->asInteger() != kDollar && c->asInteger() != kEuro)
        return refuse(where + " holds an unknown currency");
      Adjustment a;
      a.hero = hero;
      // Rounds to the nearest cent, halves away from zero: 1.234 becomes 123 cents. The unrounded
      // amount survives only in the stored entry.
      a.cents = std::llround(units * 100.0);
      // Floor, not a cast, so that a date before 1970 also goes to the earlier second: -0.5
      // becomes -1, where a cast would give 0.
      a.when = static_cast<std::time_t>(std::floor(date));
      a.currency = static_cast<int>(c->asInteger());
      // A site outside 1-3 is listed as unknown and filed back as 2.
      const std::int64_t site = s ? s->asInteger() : 2;
      // A missing site counts as 2, while 99 becomes 0, the code for unknown. The stored entry
      // still holds the 99.
      a.site = site >= 1 && site <= 3 ? static_cast<int>(site) : 0;
      a.stored = *entry;
      out.push_back(std::move(a));
    }
  }
  return out;
}

std::string serializeBankrollAdjustments(const std::vector<Adjustment>& adjustments,
                                         bool binary) {
  PlistValue root = PlistValue::dict();
  for (const Adjustment& a : adjustments) {
    // Looked up afresh for each adjustment, so the entries of one hero need not be adjacent in the
    // list.
    PlistValue* hero = root.find(a.hero);
    if (!hero) hero = &root.set(a.hero, PlistValue::dict());
    if (a.stored.isDict()) {
      // The hero's current size is the next free number, so gaps close on saving: entries read as
      // "3" and "7" are written as "0" and "1".
      hero->set(std::to_string(hero->size()), a.stored);
      continue;
    }
    PlistValue entry = PlistValue::dict();
    entry.set("v", PlistValue::real(static_cast<double>(a.cents) / 100.0));
    entry.set("d", PlistValue::date(static_cast<double>(a.when)));
    entry.set("c", PlistValue::integer(a.currency));
    entry.set("s", PlistValue::integer(a.site >= 1 && a.site <= 3 ? a.site : 2));
    hero->set(std::to_string(hero->size()), std::move(entry));
  }
  return binary ? root.toBinary() : root.toXml();
}

std::vector<Adjustment> readBankrollAdjustments(const std::string& dataFolder) {
  const std::string path = dataFolder + "/" + kBankrollFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  // The size is tested before the read, so an oversized file is never loaded into memory.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kBankrollFileLimit) {
    logMessage("bankroll", "s4.plist refused: too large or unreadable");
    return {};
  }
  auto bytes = readWholeFile(path);
  std::string why;
  auto list = bytes ? parseBankrollAdjustments(*bytes, &why) : std::nullopt;
  if (!list) {
    logMessage("bankroll", "s4.plist refused: " + (bytes ? why : std::string("unreadable")));
    return {};
  }
  // The results pane only reads them.
  for (Adjustment& a : *list) a.stored = {};
  return *list;
}

BankrollStore::BankrollStore(std::string dataFolder)
    : path_(std::move(dataFolder) + "/" + kBankrollFileName) {}

// Discards the list in memory, unsaved changes included. The id counter is not reset, so an id
// handed out before a reload cannot come to mean another entry.
void BankrollStore::load() {
  list_.clear();
  readOnly_ = false;
  unsaved_ = false;
  binary_ = false;
  message_.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  // The link itself is examined, not its target: a symbolic link pointing nowhere counts as
  // existing, fails at the size below and makes the store read-only, instead of passing for a
  // missing file.
  const bool exists = fs::exists(fs::symlink_status(path_, ec)) || fs::is_symlink(path_, ec);
  if (!exists) return;
  std::string why;
  std::optional<std::vector<Adjustment>> list;
  const auto size = fs::file_size(path_, ec);
  if (ec) {
    why = "the file cannot be read";
  } else if (size > kBankrollFileLimit) {
    why = "the file is too large";
  } else if (auto bytes = readWholeFile(path_)) {
    list = parseBankrollAdjustments(*bytes, &why);
    binary_ = PlistValue::isBinary(*bytes);
  } else {
    why = "the file cannot be read";
  }
  if (!list) {
    readOnly_ = true;
    message_ = "The bankroll file " + path_ + " was not read: " + why +
               ". It is left as it is, and no change is saved until it is repaired or moved away.";
    logMessage("bankroll", message_);
    return;
  }
  list_ = std::move(*list);
  for (Adjustment& a : list_) a.id = nextId_++;
}

bool BankrollStore::save() {
  if (readOnly_) return false;
  // Only what the reader accepts is written: XML too large to be read
  // back goes binary (about a third of the size), and a list too large
  // even then is not saved.
  std::string bytes = serializeBankrollAdjustments(list_, binary_);
  // The flag is left alone here and follows the written bytes only after success, so a failed save
  // does not change the store's format.
  if (bytes.size() > kBankrollFileLimit && !binary_)
    bytes = serializeBankrollAdjustments(list_, true);
  if (bytes.size() > kBankrollFileLimit) {
    message_ = "The bankroll changes were not saved: the file would be larger than the " +
               std::to_string(kBankrollFileLimit >> 20) + " MiB that can be read back.";
    logMessage("bankroll", message_);
    unsaved_ = true;
    return false;
  }
  std::string error;
  // The previous file becomes the backup first; a failure there leaves
  // both files as they were.
  if (auto old = readWholeFile(path_)) {
    if (!writeFileAtomically(path_ + ".bak", *old, &error)) {
      message_ = "The bankroll changes were not saved: " + error;
      logMessage("bankroll", message_);
      unsaved_ = true;
      return false;
    }
  }
  if (!writeFileAtomically(path_, bytes, &error)) {
    message_ = "The bankroll changes were not saved: " + error;
    logMessage("bankroll", message_);
    unsaved_ = true;
    return false;
  }
  message_.clear();
  unsaved_ = false;
  // Once a list has gone binary for its size, it stays binary on later saves, even if it shrinks
  // again.
  binary_ = PlistValue::isBinary(bytes);
  return true;
}

// The id is handed out before saving, so it is valid even when false is returned: the entry is
// then in the list, waiting for the next successful save.
bool BankrollStore::add(Adjustment a, std::uint64_t* id) {
  if (readOnly_) return false;
  a.id = nextId_++;
  if (id) *id = a.id;
  list_.push_back(std::move(a));
  unsaved_ = true;
  return save();
}

bool BankrollStore::replace(std::uint64_t id, Adjustment a) {
  if (readOnly_) return false;
  auto it = std::find_if(list_.begin(), list_.end(), [&](const Adjustment& x) { return x.id == id; });
  if (it == list_.end()) return false;
  // The id takes part in the comparison below, so it must be set first, or no entry would ever
  // count as unchanged.
  a.id = id;
  // An entry saved with its values unchanged stays as the file held it.
  a.stored = {};
  // Compares the parsed fields alone. With 1.234 in the file, saving 123 cents again keeps 1.234,
  // while 124 cents drops the stored entry and writes 1.24.
  Adjustment same = *it;
  same.stored = {};
  if (a == same) a.stored = it->stored;
  *it = std::move(a);
  unsaved_ = true;
  return save();
}

// Removing the last entry still writes a file, holding an empty dictionary; an unknown id returns
// false and writes nothing.
bool BankrollStore::remove(std::uint64_t id) {
  if (readOnly_) return false;
  auto it = std::find_if(list_.begin(), list_.end(), [&](const Adjustment& x) { return x.id == id; });
  if (it == list_.end()) return false;
  list_.erase(it);
  unsaved_ = true;
  return save();
}

std::vector<BankrollRow> bankrollRows(const std::vector<Adjustment>& adjustments,
                                      const char* decimalSep, const char* groupSep) {
  std::vector<const Adjustment*> sorted;
  for (const Adjustment& a : adjustments) sorted.push_back(&a);
  // Names compare by bytes, so "Zoe" comes before "adam". The stable sort keeps entries of one
  // hero with equal times in list order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Adjustment* a, const Adjustment* b) {
    if (a->hero != b->hero) return a->hero < b->hero;
    return a->when > b->when;
  });
  std::vector<BankrollRow> rows;
  for (const Adjustment* a : sorted)
    rows.push_back({a->hero + bankrollSiteLabel(a->site), formatSessionDate(a->when),
                    formatAdjustmentValue(a->cents, a->currency, decimalSep, groupSep), a->id,
                    a->site});
  return rows;
}

}  // namespace tarnwick::panes
