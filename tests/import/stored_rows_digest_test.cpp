// A guard for the database version: what an import of the hand-history
// corpus stores (every store's rows, the session files, sessions.plist)
// is summed up in one digest, recorded beside the version number in
// src/database/database-version.txt. A change to what an import stores
// changes the digest; while the version stays the same, this test fails and
// says to raise the version (so that a data folder made before the change is
// rebuilt once) and to record the new digest.
//
// Left out, as they vary from run to run: row ids and the links made of them,
// the paths of the hand-history files (the corpus is read from a copy), the
// files' modification times the skipped list keeps, and the import rate.
//
// The import stores the same under every language the desktop may be set
// to: the test imports the corpus again under a German and a Turkish
// process locale.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/DataFolderContents.h"
#include "common/ProcessLocale.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "platform/log/Log.h"
#include "platform/plist/PlistValue.h"
#include "tarnwick_version.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Every occurrence of `from` in `text` becomes `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// What the import left in `data`, as one text in a stable order, with the
// corpus copy's folder written "<corpus>".
std::string storedText(const fs::path& data, const fs::path& corpus) {
  std::string text;
  for (const auto& [what, rows] : testing::contents(data)) {
    text += "== " + what + "\n";
    for (const std::string& row : rows) text += row + "\n";
  }
  std::optional<PlistValue> list = PlistValue::readFile((data / "sessions.plist").string());
  EXPECT_TRUE(list.has_value());
  if (list) {
    list->erase("importrate");
    list->erase("folders");
    if (PlistValue* reasons = list->find("reasons"); reasons && reasons->isDict())
      for (auto& [path, reason] : reasons->dictItems())
        if (reason.isDict()) reason.erase("t");
    text += "== sessions.plist\n" + list->toXml();
  }
  return replaceAll(text, corpus.string(), "<corpus>");
}

// 64-bit FNV-1a, in hexadecimal.
std::string digestOf(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// The digest of what an import of a copy of the corpus stores, in the
// process locale in force.
std::string importedDigest(const fs::path& shared) {
  testing::ZoneScope zone(testing::kBerlinZone);
  setLogSink([](std::string_view, std::string_view) {});
  testing::ScratchDir dir;
  const fs::path corpus = dir.path() / "corpus", data = dir.path() / "data";
  fs::copy(shared, corpus, fs::copy_options::recursive);
  fs::create_directories(data);
  {
    HeadlessImport import(data.string(), {corpus.string()});
    EXPECT_TRUE(import.storeProblems().empty());
    EXPECT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  }
  setLogSink(nullptr);
  return digestOf(storedText(data, corpus));
}

TEST(StoredRowsDigest, CorpusImportMatchesTheRecordedDigest) {
  TARNWICK_REQUIRE_CORPUS(shared);
  const fs::path versionFile =
      fs::path(TARNWICK_TEST_DIR) / ".." / ".." / "src" / "database" / "database-version.txt";
  std::ifstream in(versionFile);
  ASSERT_TRUE(in) << versionFile;
  // Every version's line is kept, oldest first; the last one is in force.
  std::string line, recorded;
  int lastVersion = 0;
  const std::regex form(R"(^version ([0-9]+): digest ([0-9a-f]+)\s*$)");
  for (std::smatch m; std::getline(in, line);)
    if (std::regex_match(line, m, form)) {
      const int version = std::stoi(m[1].str());
      ASSERT_GT(version, lastVersion) << "each version is recorded once, in order: " << line;
      lastVersion = version;
      recorded = m[2];
    }
  ASSERT_FALSE(recorded.empty()) << "no \"version N: digest D\" line in " << versionFile;
  ASSERT_EQ(std::to_string(lastVersion), TARNWICK_DB_VERSION)
      << "the build was configured before version " << lastVersion;

  const std::string digest = importedDigest(shared);
  EXPECT_EQ(digest, recorded)
      << "the stored rows changed: raise the database version and record the new digest "
      << digest << " (add the line \"version " << lastVersion + 1 << ": digest " << digest
      << "\" at the end of " << versionFile.lexically_normal().string() << ")";

  // A caller that left the desktop's language in force, as the window
  // program's toolkit sets it (German and Turkish: a decimal comma, other
  // month names, a dotless i), gets the same stores.
  for (const char* language : {testing::kGermanLocale, testing::kTurkishLocale}) {
    TARNWICK_USE_LOCALE(locale, language);
    EXPECT_EQ(importedDigest(shared), digest)
        << "an import under " << language << " stores other rows than under C";
  }
}

}  // namespace
}  // namespace tarnwick
