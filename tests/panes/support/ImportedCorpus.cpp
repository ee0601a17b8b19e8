// The corpus files imported into a private store (see ImportedCorpus.h).

#include "panes/support/ImportedCorpus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "database/SessionsContext.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"

namespace tarnwick::panes::testing {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string, not an error.
std::string readWholeTextFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::unique_ptr<ImportedCorpus> ImportedCorpus::import(const std::vector<std::string>& files) {
  const auto corpus = tarnwick::testing::corpusDir();
  if (!corpus) return nullptr;
  auto c = std::make_unique<ImportedCorpus>();
  const fs::path history = c->dir / "history";
  fs::create_directories(history);
  std::vector<std::string> names;
  for (const std::string& f : files) {
    const fs::path from = *corpus / f;
    // The history folder is flat, so two files with the same name in different corpus folders
    // collide and the copy throws.
    fs::copy_file(from, history / from.filename());
    names.push_back(from.filename().string());
    c->texts.push_back(readWholeTextFile(from));
  }
  HeadlessImport import(c->data.string(), {history.string() + "/"});
  EXPECT_TRUE(import.storeProblems().empty());
  EXPECT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  for (const std::string& name : names) {
    const auto id = import.supportDict().fileSession(name);
    EXPECT_TRUE(id) << name;
    // A file without a session gets an empty id, which keeps the vectors aligned with `files`.
    c->sessionIds.push_back(id.value_or(""));
  }
  import.finish();
  // The dates are read back from the store through a second opening of the same data folder, after
  // the import has finished.
  Tarnwick_AppDelegate reader(c->data);
  reader.initializeAllManagedObjectContexts();
  SessionsContext sessions(reader.stores().shardRegistry(), "test", false);
  for (const std::string& id : c->sessionIds) {
    auto rows = sessions.fetchSessions(id, "test");
    // 0 stands for a session the store does not return, again one entry per file.
    c->sessionDates.push_back(rows.empty() ? 0 : rows.front().sessiondate);
  }
  return c;
}

}  // namespace tarnwick::panes::testing
