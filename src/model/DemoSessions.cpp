/*
 * Tests by plain text prefix whether a path lies under a folder.
 */
#include "model/DemoSessions.h"

namespace tarnwick {

bool inDemoFolder(std::string demoFolder, const std::string& path) {
  if (demoFolder.empty()) return false;
  // Without the closing slash, "/a/demo" would also match "/a/demo2/x.txt".
  if (demoFolder.back() != '/') demoFolder.push_back('/');
  return path.compare(0, demoFolder.size(), demoFolder) == 0;
}

}  // namespace tarnwick
