#include "model/SessionEntry.h"

namespace tarnwick {
namespace {

std::string indexed(char letter, int n) { return letter + std::to_string(n); }

}  // namespace

int SessionEntry::fileCount() const {
  int n = 0;
  while (n < kMaxFiles && has(indexed('f', n))) ++n;
  return n;
}

std::string SessionEntry::filePath(int n) const { return get(indexed('f', n)); }
std::string SessionEntry::fileSize(int n) const { return get(indexed('s', n)); }
std::string SessionEntry::fileHand(int n) const { return get(indexed('h', n)); }

void SessionEntry::setFileRecord(int n, std::string path, std::string size, std::string hand) {
  if (n < 0 || n >= kMaxFiles) return;
  set(indexed('f', n), std::move(path));
  set(indexed('s', n), std::move(size));
  set(indexed('h', n), std::move(hand));
}

bool SessionEntry::addSummaryFile(std::string path) {
  for (int n = 1; n < kMaxFiles; ++n) {
    if (!has(indexed('f', n))) {
      set(indexed('f', n), std::move(path));
      return true;
    }
  }
  return false;
}

}  // namespace tarnwick
