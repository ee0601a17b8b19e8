/*
 * Takes a downloaded installer from an empty temporary file to its final name. A folder is chosen,
 * a hidden file is created for the download to fill, its bytes are checked against a detached
 * signature, and a move that never replaces gives it its visible name. These stages do not call
 * each other, so the caller keeps their order and publishes only after Verified.
 */
#include "shell/InstallerFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/log/Log.h"
#include "platform/text/CForms.h"

namespace tarnwick {

namespace {

// sodium_init returns 1 when the library was already set up, so only a negative result is a
// failure. The static keeps the first answer.
bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The length is tested first so that the decoded bytes fill the key exactly. With no characters to
// ignore and no end pointer, libsodium fails on anything that is not a hex digit.
bool decodeKey(std::string_view hex, unsigned char (&key)[crypto_sign_PUBLICKEYBYTES]) {
  if (hex.size() != 2 * crypto_sign_PUBLICKEYBYTES) return false;
  size_t length = 0;
  return sodium_hex2bin(key, sizeof key, hex.data(), hex.size(), nullptr, &length, nullptr) == 0 &&
         length == sizeof key;
}

bool isDir(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

// Renames without replacing; falls back to a hard link where the file
// system does not know the flag.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors mean that the flag or the call is unsupported. Others, such as EEXIST,
  // stay in errno for publishInstaller to read.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // link fails with EEXIST on a taken name, so the fallback does not replace either; the old name
  // goes only once the new one exists.
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

bool isUsablePublicKey(std::string_view hex) {
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  return decodeKey(hex, key);
}

SignatureStatus verifyInstallerSignature(const std::string& path, std::string_view signature,
                                         std::string_view publicKeyHex) {
  if (!sodiumReady()) return SignatureStatus::NoKey;
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  if (!decodeKey(publicKeyHex, key)) return SignatureStatus::NoKey;
  if (signature.size() != crypto_sign_BYTES) return SignatureStatus::NoSignature;

  // Opened at its end so that tellg gives the size, which is checked before memory is set aside.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return SignatureStatus::Unreadable;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxInstallerBytes) return SignatureStatus::Unreadable;
  std::vector<unsigned char> data(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size))
    return SignatureStatus::Unreadable;

  const int ok = crypto_sign_verify_detached(
      reinterpret_cast<const unsigned char*>(signature.data()), data.data(), data.size(), key);
  return ok == 0 ? SignatureStatus::Verified : SignatureStatus::Mismatch;
}

std::string installerFolder(const PathEnvironment& env) {
  PathResult home = homeFolder(env);
  if (!home.ok()) return {};
  const std::pair<UserFolder, const char*> candidates[] = {{UserFolder::Download, "Downloads"},
                                                           {UserFolder::Desktop, "Desktop"}};
  for (const auto& [which, usualName] : candidates) {
    // An entry equal to the home folder counts as none: with Download set to /home/u,
    // /home/u/Downloads is tried.
    PathResult folder = userFolder(env, which);
    // Without an XDG entry the folder of the usual name in the home folder.
    std::string path =
        folder.ok() && folder.path != home.path ? folder.path : home.path + "/" + usualName;
    if (isDir(path)) return path;
  }
  return isDir(home.path) ? home.path : std::string();
}

std::string createDownloadFile(const std::string& folder) {
  if (folder.empty()) return {};
  std::string path = folder + "/.tarnwick-download-XXXXXX";
  // mkstemp overwrites the six X's in place, so path then holds the real name.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    logMessage("installer", "cannot create a download file in " + folder);
    return {};
  }
  ::close(fd);
  return path;
}

std::string installerFileName(std::string_view url) {
  const size_t query = url.find_first_of("?#");
  if (query != std::string_view::npos) url = url.substr(0, query);
  const size_t slash = url.rfind('/');
  std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  // Refusing a leading dot rules out hidden names and "..". An address that ends in a slash leaves
  // an empty name and gets the default.
  bool plain = !name.empty() && name.size() <= 100 && name.front() != '.';
  for (char c : name)
    if (!(isAsciiAlnum(c) || c == '.' || c == '-' || c == '_'))
      plain = false;
  return plain ? std::string(name) : std::string("tarnwick.dmg");
}

std::string publishInstaller(const std::string& tempPath, const std::string& folder,
                             const std::string& name) {
  const size_t dot = name.find('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  // With tarnwick.dmg taken, the next try is "tarnwick (2).dmg", up to (100). The move itself is
  // the test, so no other program can take the name in between.
  for (int n = 1; n <= 100; ++n) {
    const std::string candidate =
        folder + "/" + (n == 1 ? name : stem + " (" + std::to_string(n) + ")" + extension);
    if (renameNoReplace(tempPath, candidate) == 0) return candidate;
    if (errno != EEXIST) {
      logMessage("installer", "cannot move the download to " + candidate);
      return {};
    }
  }
  logMessage("installer", "no free name for the download in " + folder);
  return {};
}

}  // namespace tarnwick
