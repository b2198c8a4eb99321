#pragma once
// The TLS certificate chain and key, read from their files at start and read
// again on request (SIGHUP), so a renewed certificate is taken without a
// restart. Each handshake takes whichever pair was read last.

#include <gnutls/abstract.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Certificates {
public:
    Certificates(std::string cert_file, std::string key_file);
    ~Certificates();
    Certificates(const Certificates&) = delete;
    Certificates& operator=(const Certificates&) = delete;

    // Reads both files. False, keeping the pair read before, with the reason
    // when they cannot be used: unreadable, not PEM, or a key that does not
    // belong to the certificate.
    bool load(std::string& error);

    // What the HTTP library's handshakes ask for the certificate with. It
    // serves the Certificates made last: one per process.
    static gnutls_certificate_retrieve_function2* retrieve_function();

    // TLS 1.2 and 1.3 only, key exchanges with forward secrecy only, AEAD
    // ciphers only: GnuTLS's priority string.
    static const char* priorities();

    // The pair read last, as the retrieve function hands it out; -1 before
    // the first.
    int serve(gnutls_pcert_st** chain, unsigned* length, gnutls_privkey_t* key);

private:
    struct Pair;
    const std::string cert_file_;
    const std::string key_file_;
    std::mutex mutex_;
    // Every pair read stays until the end, as a handshake under way may still
    // use an older one; a reload is rare and a pair a few KiB.
    std::vector<std::unique_ptr<Pair>> pairs_;
};
