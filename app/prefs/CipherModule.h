#pragma once

// The cipher module: AES-256 in counter mode and secure random bytes over OpenSSL, in a library of
// its own (libvelmo-cipher.so, beside libvelmo-app.so) so that the program starts without loading
// libcrypto; the encrypted store loads it at its first write or read.

namespace velmo {
inline constexpr char kCipherModuleFile[] = "libvelmo-cipher.so";
inline constexpr char kAes256CtrSymbol[] = "velmo_aes256_ctr";
inline constexpr char kSecureRandomSymbol[] = "velmo_secure_random";
} // namespace velmo

extern "C" {
// AES-256-CTR over `size` bytes of `input` into `output` (also `size` bytes); `key` holds 32 bytes
// and `iv` 16. Encryption and decryption are the same operation. Returns 1 on success.
[[gnu::visibility("default")]] int velmo_aes256_ctr(
    const unsigned char* key, const unsigned char* iv, const unsigned char* input, int size, unsigned char* output);
// Fills `output` with `size` bytes from the system's secure random source. Returns 1 on success.
[[gnu::visibility("default")]] int velmo_secure_random(unsigned char* output, int size);
}
