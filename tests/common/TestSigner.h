#pragma once

// An Ed25519 key pair made by the test (libsodium) that signs like the
// maker's release key.

#include <sodium.h>

#include <string>

namespace tarnwick::testing {

class TestSigner {
 public:
  TestSigner() {
    if (sodium_init() >= 0) crypto_sign_keypair(pk_, sk_);
  }
  std::string publicHex() const {
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, pk_, sizeof pk_);
    return hex;
  }
  // The detached signature (64 bytes) of `data`.
  std::string sign(std::string_view data) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk_);
    return sig;
  }

 private:
  unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk_[crypto_sign_SECRETKEYBYTES];
};

}  // namespace tarnwick::testing
