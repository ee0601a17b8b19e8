#pragma once

// The per-user preferences store as the core sees it: strings under keys,
// with an absent key told from an empty value. The program's settings file
// implements it in the user interface; tests use the memory store.

#include <map>
#include <optional>
#include <string>

namespace tarnwick {

// A per-user key-value store of strings that tells an absent key from an
// empty string. The program keeps its preferences in one.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual std::optional<std::string> get(const std::string& key) const = 0;
  virtual void set(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
  // Makes the values written so far durable.
  virtual void sync() = 0;
};

// A store held in memory (tests, and a start-up without a settings file).
class MemoryPrefStore : public PrefStore {
 public:
  std::optional<std::string> get(const std::string& key) const override;
  void set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  void sync() override { ++syncs; }

  std::map<std::string, std::string> values;
  int syncs = 0;
};

}  // namespace tarnwick
