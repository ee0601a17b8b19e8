// Prints a property list file (binary or XML) to standard output, as XML or,
// with --json, as JSON.
//
//   tarnwick-plist-dump [--json] FILE

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/plist/PlistJson.h"
#include "platform/plist/PlistValue.h"

// Reads the whole file into one value before printing, so a file that cannot be read leaves
// standard output empty. Ends with 0 after printing or --help, 1 when reading or the last flush
// fails, 2 for a wrong command line.
int main(int argc, char** argv) {
  bool json = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs("usage: tarnwick-plist-dump [--json] FILE\n", stdout);
      return 0;
    } else if (!path) {
      path = argv[i];
    } else {
      // A second file name drops the first, so the check below the loop answers with the usage and
      // status 2.
      path = nullptr;
      break;
    }
  }
  if (!path) {
    std::fputs("usage: tarnwick-plist-dump [--json] FILE\n", stderr);
    return 2;
  }
  std::string why;
  auto value = tarnwick::PlistValue::readFile(path, &why);
  if (!value) {
    std::fprintf(stderr, "tarnwick-plist-dump: cannot read a property list from %s: %s\n", path,
                 why.c_str());
    return 1;
  }
  std::string text = json ? tarnwick::plistToJson(*value) : value->toXml();
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Text still buffered is written here, while a failure such as a full disk can still change the
  // exit status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
