#pragma once

// What the folder scan needs of SupportDict's session entries, kept from one
// import to the next rather than made anew from every entry at every import:
// the session each hand-history or summary file is recorded under, and the
// sessions an import left unfinished (their store, or their index and
// statistics records, cut short). It is made whole once and then brought up
// to date with the entries that changed (SupportDict::takeChanges); a file
// whose record no longer says what was kept has it made whole again.
//
// Import thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace tarnwick {

class SupportDict;

class RecordedFiles {
 public:
  // Made anew from every entry.
  void rebuild(const SupportDict& sd);
  // Brought up to date with the entries under `keys` (and the summaries'
  // records when "sfiles" is among them).
  void update(const SupportDict& sd, const std::set<std::string, std::less<>>& keys);

  // The session the file at `path` is recorded under: the first entry (in
  // SupportDict's order) whose file records name it, with the summaries'
  // records in the place of their key; nullopt when none does. An entry with
  // an error records nothing.
  std::optional<std::string> sessionOf(const SupportDict& sd, const std::string& path);
  // The sessions left unfinished, and the files they were read from.
  const std::set<std::string>& unfinished() const { return unfinished_; }
  std::set<std::string> unfinishedFiles(const SupportDict& sd) const;

 private:
  struct Holder {
    std::string id;
    bool summary = false;  // a summary's record ("sfiles"), not a session entry's
  };
  void add(const std::string& path, Holder holder);
  // Whether the holder's record still names the file.
  static bool records(const SupportDict& sd, const Holder& holder, const std::string& path);

  // By the path's hash: two paths of one hash share a place, which the
  // check of sessionOf finds.
  std::unordered_map<std::size_t, Holder> byPath_;
  std::set<std::string> unfinished_;
};

}  // namespace tarnwick
