#include "import/RecordedFiles.h"

#include <string_view>
#include <utility>

#include "model/SessionEntry.h"
#include "model/SupportDict.h"

namespace tarnwick {

namespace {

std::size_t pathHash(std::string_view path) { return std::hash<std::string_view>{}(path); }

// Where a record stands in SupportDict's order: a session entry under its
// id, a summary's record under "sfiles" and then its tournament.
std::pair<std::string_view, std::string_view> place(const std::string& id, bool summary) {
  return {summary ? std::string_view(SupportDict::kSummaryFiles) : std::string_view(id), id};
}

// Calls f(path, id, summary) for every file record of the entry or summary
// map under `key`, in order.
template <class F>
void forEachRecord(const std::string& key, const PlistValue& value, F&& f) {
  if (key == SupportDict::kSummaryFiles) {
    if (!value.isDict()) return;
    for (const auto& [tournament, path] : value.dictItems())
      if (path.isString()) f(path.asString(), tournament, true);
    return;
  }
  if (SupportDict::isSpecialKey(key) || !value.isDict()) return;
  const SessionEntryView entry(value);
  if (entry.hasError()) return;
  for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
    const std::string path = entry.filePath(n);
    if (path.empty()) break;
    f(path, key, false);
  }
}

bool unfinishedEntry(const std::string& key, const PlistValue& value) {
  if (SupportDict::isSpecialKey(key) || !value.isDict()) return false;
  const SessionEntryView entry(value);
  return !entry.hasError() && (entry.hasParseState() || entry.writersPending());
}

}  // namespace

void RecordedFiles::add(const std::string& path, Holder holder) {
  auto [it, added] = byPath_.try_emplace(pathHash(path), holder);
  if (!added && place(holder.id, holder.summary) < place(it->second.id, it->second.summary))
    it->second = std::move(holder);
}

void RecordedFiles::rebuild(const SupportDict& sd) {
  byPath_.clear();
  unfinished_.clear();
  sd.inspect([&](const PlistValue& root) {
    for (const auto& [key, value] : root.dictItems()) {
      forEachRecord(key, value, [&](const std::string& path, const std::string& id, bool summary) {
        add(path, {id, summary});
      });
      if (unfinishedEntry(key, value)) unfinished_.insert(key);
    }
  });
}

void RecordedFiles::update(const SupportDict& sd, const std::set<std::string, std::less<>>& keys) {
  if (keys.empty()) return;
  sd.inspect([&](const PlistValue& root) {
    for (const std::string& key : keys) {
      if (SupportDict::isSpecialKey(key) && key != SupportDict::kSummaryFiles) continue;
      const PlistValue* value = root.find(key);
      // Records that went (an entry removed or failed, a summary's record
      // replaced) are found out when their file is asked for.
      if (value)
        forEachRecord(key, *value,
                      [&](const std::string& path, const std::string& id, bool summary) {
                        add(path, {id, summary});
                      });
      if (value && unfinishedEntry(key, *value))
        unfinished_.insert(key);
      else
        unfinished_.erase(key);
    }
  });
}

bool RecordedFiles::records(const SupportDict& sd, const Holder& holder, const std::string& path) {
  return sd.inspect([&](const PlistValue& root) {
    const PlistValue* value =
        root.find(holder.summary ? std::string_view(SupportDict::kSummaryFiles) : holder.id);
    if (!value) return false;
    if (holder.summary) {
      const PlistValue* p = value->isDict() ? value->find(holder.id) : nullptr;
      return p && p->isString() && p->asString() == path;
    }
    bool found = false;
    forEachRecord(holder.id, *value, [&](const std::string& p, const std::string&, bool) {
      found = found || p == path;
    });
    return found;
  });
}

std::optional<std::string> RecordedFiles::sessionOf(const SupportDict& sd,
                                                    const std::string& path) {
  auto it = byPath_.find(pathHash(path));
  if (it == byPath_.end()) return std::nullopt;
  if (records(sd, it->second, path)) return it->second.id;
  // The record went since, or another path of the same hash holds the
  // place: made anew, and asked again.
  rebuild(sd);
  it = byPath_.find(pathHash(path));
  if (it == byPath_.end()) return std::nullopt;
  if (records(sd, it->second, path)) return it->second.id;
  // Two paths of one hash: this one is looked for record by record.
  std::optional<std::string> first;
  sd.inspect([&](const PlistValue& root) {
    for (const auto& [key, value] : root.dictItems()) {
      forEachRecord(key, value, [&](const std::string& p, const std::string& id, bool) {
        if (!first && p == path) first = id;
      });
      if (first) return;
    }
  });
  return first;
}

std::set<std::string> RecordedFiles::unfinishedFiles(const SupportDict& sd) const {
  std::set<std::string> paths;
  if (unfinished_.empty()) return paths;
  sd.inspect([&](const PlistValue& root) {
    for (const std::string& id : unfinished_) {
      const PlistValue* value = root.find(id);
      if (!value || !unfinishedEntry(id, *value)) continue;
      const SessionEntryView entry(*value);
      for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
        const std::string p = entry.filePath(n);
        if (p.empty()) break;
        paths.insert(p);
      }
    }
  });
  return paths;
}

}  // namespace tarnwick
