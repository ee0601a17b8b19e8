#pragma once

// The downloaded installer on disk: where it goes, the check of its detached
// Ed25519 signature against the maker's public key (libsodium), and its move
// from the temporary download file to a name of its own, never over an
// existing file. Nothing downloaded is opened unless it verified.

#include <string>
#include <string_view>

#include "platform/paths/Paths.h"

namespace tarnwick {

enum class SignatureStatus {
  Verified,
  NoKey,        // the public key setting is no Ed25519 public key
  NoSignature,  // the signature is not 64 bytes
  Unreadable,   // the file cannot be read (or is larger than the limit)
  Mismatch,     // the signature does not verify
};

inline constexpr long long kMaxInstallerBytes = 1LL << 30;
inline constexpr size_t kSignatureBytes = 64;

// Whether `hex` is a public key: 64 hexadecimal digits.
bool isUsablePublicKey(std::string_view hex);

// Checks the detached signature (64 raw bytes) of the whole file.
SignatureStatus verifyInstallerSignature(const std::string& path, std::string_view signature,
                                         std::string_view publicKeyHex);

// The folder the installer goes to: the Downloads folder, else the Desktop
// (each the XDG user folder, or the folder of that name in the home folder
// without an XDG entry), else the home folder; empty without a home folder.
std::string installerFolder(const PathEnvironment& env);

// Creates a new, empty, private file for a download in `folder`, named so
// that it does not look like an installer (".tarnwick-download-XXXXXX");
// returns its path, or "" when the folder cannot be written.
std::string createDownloadFile(const std::string& folder);

// The file name for the installer: the last segment of the address's path
// when it is a plain name, else "tarnwick.dmg".
std::string installerFileName(std::string_view url);

// Moves `tempPath` to `folder/name`, or, when that exists, to "name (2)",
// "name (3)", ... with the extension kept. Returns the new path, or "" (the
// temporary file is left for the caller to delete).
std::string publishInstaller(const std::string& tempPath, const std::string& folder,
                             const std::string& name);

}  // namespace tarnwick
