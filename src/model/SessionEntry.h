#pragma once

// A session's entry in SupportDict, the import's bookkeeping: what the import
// knows of one session (its date, hero, site, error word and the files it was
// read from). The import keeps it; the session list, the replayer and the HUD
// read copies of it.

#include <string>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// One session's entry in SupportDict: a dictionary of strings ("dt", "pn",
// "sc", "st", "sn", "ps", "gt", "error", the file records "f<n>", "s<n>",
// "h<n>", ...). A value type: SupportDict hands out copies and takes them
// back whole.
class SessionEntry {
 public:
  SessionEntry() : d_(PlistValue::dict()) {}
  explicit SessionEntry(PlistValue d) : d_(d.isDict() ? std::move(d) : PlistValue::dict()) {}

  // The string under `key`, "" when absent.
  const std::string& get(std::string_view key) const { return d_.str(key); }
  bool has(std::string_view key) const { return d_.contains(key); }
  void set(std::string_view key, std::string value) { d_.set(key, PlistValue(std::move(value))); }
  void erase(std::string_view key) { d_.erase(key); }

  const std::string& error() const { return get("error"); }
  bool hasError() const { return has("error"); }
  // "ps": "N" must be stored, "S" being stored, "" stored.
  const std::string& parseState() const { return get("ps"); }
  // "ix" "1": the session's index, statistics and results records are being
  // written; found at the next import, the session is imported again.
  static constexpr const char* kWritersPending = "ix";

  // File records "f<n>", "s<n>", "h<n>" run from n = 0 without gaps; at most
  // kMaxFiles of them.
  static constexpr int kMaxFiles = 100;
  int fileCount() const;
  std::string filePath(int n) const;
  std::string fileSize(int n) const;
  std::string fileHand(int n) const;
  void setFileRecord(int n, std::string path, std::string size, std::string hand);
  // Files a summary file as the next free "f<n>" counted from "f1"; false
  // when the entry is full.
  bool addSummaryFile(std::string path);

  const PlistValue& plist() const { return d_; }
  bool operator==(const SessionEntry&) const = default;

 private:
  PlistValue d_;
};

}  // namespace tarnwick
