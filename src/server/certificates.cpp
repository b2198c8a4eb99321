/*
 * Keeps the TLS certificate chain and private key read from two PEM files, and hands the pair read
 * last to GnuTLS handshakes. load builds a new Pair completely, checking that key and certificate
 * belong together, and only then adds it under the mutex, so a failed reload leaves the earlier
 * pair in use. The file-level pointer current, set by the constructor, lets the plain callback
 * retrieve reach the object; serve gives out pointers into the newest pair, which stay valid
 * because pairs are kept until the object ends.
 */
#include "certificates.h"

#include <array>
#include <fstream>
#include <sstream>

namespace {

// The chain array holds this many certificates; a longer chain fails to import.
constexpr unsigned max_chain = 16;

Certificates* current = nullptr;

// The whole file is read as bytes; a file that cannot be opened leaves the stream failed, so the
// result is false.
bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return in.good() || in.eof();
}

// Points at the string's own bytes without copying, so the string must outlive the datum and stay
// unchanged.
gnutls_datum_t datum(std::string& text) {
    return {reinterpret_cast<unsigned char*>(text.data()), unsigned(text.size())};
}

// Whether the key belongs to the first certificate of the chain, as GnuTLS
// checks when it is given both.
int check_pair(std::string& cert, std::string& key) {
    gnutls_certificate_credentials_t credentials = nullptr;
    if (gnutls_certificate_allocate_credentials(&credentials) < 0)
        return GNUTLS_E_MEMORY_ERROR;
    const gnutls_datum_t cert_data = datum(cert);
    const gnutls_datum_t key_data = datum(key);
    const int result = gnutls_certificate_set_x509_key_mem2(credentials, &cert_data, &key_data,
                                                            GNUTLS_X509_FMT_PEM, nullptr, 0);
    gnutls_certificate_free_credentials(credentials);
    return result;
}

} // namespace

struct Certificates::Pair {
    // length counts the certificates imported, and only those are freed.
    std::array<gnutls_pcert_st, max_chain> chain{};
    unsigned length = 0;
    gnutls_privkey_t key = nullptr;

    ~Pair() {
        for (unsigned i = 0; i < length; ++i)
            gnutls_pcert_deinit(&chain[i]);
        if (key)
            gnutls_privkey_deinit(key);
    }

    // Empty, or what went wrong.
    std::string read(std::string& cert_text, std::string& key_text) {
        if (const int result = check_pair(cert_text, key_text); result < 0)
            return gnutls_strerror(result);
        const gnutls_datum_t cert_data = datum(cert_text);
        const gnutls_datum_t key_data = datum(key_text);
        // count goes in as the capacity of the array and comes back as the number imported.
        unsigned count = max_chain;
        int result = gnutls_pcert_list_import_x509_raw(chain.data(), &count, &cert_data,
                                                       GNUTLS_X509_FMT_PEM, 0);
        if (result < 0)
            return gnutls_strerror(result);
        // length is set at once, so a key that then fails to import still leaves the chain freed
        // by the destructor.
        length = count;
        result = gnutls_privkey_init(&key);
        if (result >= 0)
            result =
                gnutls_privkey_import_x509_raw(key, &key_data, GNUTLS_X509_FMT_PEM, nullptr, 0);
        return result < 0 ? gnutls_strerror(result) : "";
    }
};

Certificates::Certificates(std::string cert_file, std::string key_file)
    : cert_file_(std::move(cert_file)), key_file_(std::move(key_file)) {
    // The newest object takes over current, so the callback serves it.
    current = this;
}

Certificates::~Certificates() {
    // An older object ending does not clear the pointer of a newer one.
    if (current == this)
        current = nullptr;
}

bool Certificates::load(std::string& error) {
    std::string cert_text;
    std::string key_text;
    if (!read_file(cert_file_, cert_text) || !read_file(key_file_, key_text)) {
        error = "cannot read " + cert_file_ + " or " + key_file_;
        return false;
    }
    // The pair is built outside the lock; handshakes keep using the earlier pair meanwhile.
    auto pair = std::make_unique<Pair>();
    error = pair->read(cert_text, key_text);
    if (!error.empty()) {
        error = cert_file_ + " and " + key_file_ + ": " + error;
        return false;
    }
    std::lock_guard lock(mutex_);
    pairs_.push_back(std::move(pair));
    return true;
}

namespace {

// The request's arguments are ignored: every handshake gets the same pair.
int retrieve(gnutls_session_t, const gnutls_datum_t*, int, const gnutls_pk_algorithm_t*, int,
             gnutls_pcert_st** chain, unsigned int* length, gnutls_privkey_t* key) {
    return current ? current->serve(chain, length, key) : -1;
}

} // namespace

int Certificates::serve(gnutls_pcert_st** chain, unsigned* length, gnutls_privkey_t* key) {
    std::lock_guard lock(mutex_);
    if (pairs_.empty())
        return -1;
    // The newest pair; pointers into it are handed out, not copies.
    Pair& pair = *pairs_.back();
    *chain = pair.chain.data();
    *length = pair.length;
    *key = pair.key;
    return 0;
}

gnutls_certificate_retrieve_function2* Certificates::retrieve_function() {
    return &retrieve;
}

const char* Certificates::priorities() {
    return "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-KX-ALL:+ECDHE-ECDSA:+ECDHE-RSA:"
           "-CIPHER-ALL:+AES-256-GCM:+AES-128-GCM:+CHACHA20-POLY1305:-MAC-ALL:+AEAD:"
           "%SERVER_PRECEDENCE";
}
