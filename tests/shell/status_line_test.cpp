// The table message made one status line: each of its lines reads as a
// sentence of its own.

#include <gtest/gtest.h>

#include "shell/StatusLine.h"

namespace tarnwick {
namespace {

TEST(StatusLine, EachLineOfTheMessageReadsAsASentence) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      // The end of an import: new, skipped and total sessions.
      {"49 new sessions\n63 skipped sessions, 141 skipped files\n49 total sessions",
       "49 new sessions. 63 skipped sessions, 141 skipped files. 49 total sessions."},
      // Leading and trailing newlines, as most table messages have.
      {"\n2 updated sessions\n50 total sessions\n", "2 updated sessions. 50 total sessions."},
      // A line that already ends a sentence keeps its own stop.
      {"\nDatabase rebuild is required for this version of Tarnwick.\nRebuild cancelled",
       "Database rebuild is required for this version of Tarnwick. Rebuild cancelled."},
      {"Importing stopped: the disk is full.\nNothing is lost; the rest is imported once there "
       "is room again.",
       "Importing stopped: the disk is full. Nothing is lost; the rest is imported once there is "
       "room again."},
      // One line stays as it is.
      {"\n3 total sessions", "3 total sessions"},
      {"\nNo skipped files\n", "No skipped files"},
      {"  Rebuild   cancelled ", "Rebuild cancelled"},
      {"", ""},
      {"\n\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(statusLineText(c.text), c.line) << c.text;
}

}  // namespace
}  // namespace tarnwick
