/*
 * Wraps libsodium to turn passwords into self-describing hash strings and check them, make random
 * session tokens and hex BLAKE2b digests. init_crypto must succeed before any of the others is
 * called.
 */
#include "passwords.h"

#include <sodium.h>

#include <array>

bool init_crypto() {
    return sodium_init() >= 0;
}

std::string hash_password(std::string_view password) {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // out starts zero-filled, so the returned text ends at the terminator libsodium writes.
    return out.data();
}

bool verify_password(std::string_view stored_hash, std::string_view password) {
    // A hash of STRBYTES or more could not end in a zero byte inside the zero-filled copy, so it
    // is refused without verifying.
    if (stored_hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    stored_hash.copy(hash.data(), stored_hash.size());
    return crypto_pwhash_str_verify(hash.data(), password.data(), password.size()) == 0;
}

namespace {

template <size_t N> std::string hex(const std::array<unsigned char, N>& bytes) {
    // Two digits per byte plus a terminator, so 32 bytes give 64 digits.
    std::array<char, N * 2 + 1> out{};
    sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
    return out.data();
}

} // namespace

std::string random_token() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return hex(bytes);
}

std::string hex_digest(std::string_view bytes) {
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                       0);
    return hex(digest);
}
