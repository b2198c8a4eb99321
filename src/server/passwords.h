#pragma once
// Password hashes (Argon2id through libsodium, salted, with its own cost
// settings inside the stored text) and the random tokens of sessions.

#include <string>
#include <string_view>

// Must succeed once before anything else here is used.
bool init_crypto();

// The stored form of a password, or empty when hashing failed (no memory).
std::string hash_password(std::string_view password);

// Whether the password matches a stored hash; false for a malformed hash.
bool verify_password(std::string_view stored_hash, std::string_view password);

// 64 hexadecimal digits from the system's random source.
std::string random_token();

// A one-way digest (BLAKE2b, hexadecimal): of a session token, so that the
// database never holds a usable cookie; of a post, to see whether it changed.
std::string hex_digest(std::string_view bytes);
