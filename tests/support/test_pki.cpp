/*
 * Builds a throwaway PKI with OpenSSL. The constructor makes a P-256 CA key and a self-signed CA
 * certificate valid from a day ago to 30 days ahead, and writes both as PEM into the folder.
 * ServerFiles reads that CA back from disk, makes a fresh key and a leaf certificate whose signer,
 * validity and names depend on the kind, and writes them as <stem>.pem and <stem>.key. Key and
 * Cert free the OpenSSL objects on scope exit, and Check turns any failed step into a
 * runtime_error. ServerFiles relies on the constructor's CA files still being in place.
 */
#include "support/test_pki.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace talonyx::test {

namespace {

// Seconds in a day; validity times are given as offsets from now in seconds.
constexpr long kDay = 24 * 60 * 60;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are both given, so extensions that refer to either can be resolved; no
    // request or CRL is involved.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    // The certificate keeps its own copy of the extension, so the local one is freed right after.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// `issuer` null: the certificate signs itself.
Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca,
              const char* hosts, long fromSeconds, long toSeconds) {
    // Shared by every certificate made in the process; pre-incremented, so the first serial issued
    // is 2.
    static long serial = 1;
    Cert cert(X509_new());
    // The value 2 means X.509 version 3, which extensions need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
    // Negative offsets lie in the past: -kDay is 86400 s before now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), toSeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // A self-signed certificate is its own signer, so its issuer name equals its subject name.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // Only the CA gets CA:TRUE, marked critical; leaf certificates say CA:FALSE.
    AddExtension(cert.get(), signer, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
    if (hosts) AddExtension(cert.get(), signer, NID_subject_alt_name, hosts);
    // Signs with the issuer's key when there is one, otherwise with the certificate's own key;
    // X509_sign returns a positive size on success.
    Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
    return cert;
}

void WritePem(const std::filesystem::path& file, X509* cert, EVP_PKEY* key) {
    FILE* out = std::fopen(file.c_str(), "w");
    Check(out != nullptr, "open");
    // One object per file: the certificate when given, otherwise the key, written unencrypted.
    const bool ok = cert ? PEM_write_X509(out, cert) == 1
                         : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closed before the result is checked so a failed write does not leak the handle.
    std::fclose(out);
    Check(ok, "write");
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    return key;
}

Key ReadKey(const std::filesystem::path& file) {
    FILE* in = std::fopen(file.c_str(), "r");
    Check(in != nullptr, "open key");
    Key key(PEM_read_PrivateKey(in, nullptr, nullptr, nullptr));
    std::fclose(in);
    Check(key != nullptr, "read key");
    return key;
}

Cert ReadCert(const std::filesystem::path& file) {
    FILE* in = std::fopen(file.c_str(), "r");
    Check(in != nullptr, "open cert");
    Cert cert(PEM_read_X509(in, nullptr, nullptr, nullptr));
    std::fclose(in);
    Check(cert != nullptr, "read cert");
    return cert;
}

} // namespace

TestPki::TestPki(std::filesystem::path folder)
    : folder_(std::move(folder)), caCert_(folder_ / "ca.pem"), caKey_(folder_ / "ca.key") {
    Key key = NewKey();
    Cert cert = MakeCert(key.get(), "TALONYX test CA", nullptr, nullptr, true, nullptr, -kDay, 30 * kDay);
    WritePem(caCert_, cert.get(), nullptr);
    WritePem(caKey_, nullptr, key.get());
}

TestPki::Files TestPki::ServerFiles(Server kind) {
    // Indexed by the enum value, so the order must match Trusted, SelfSigned, Expired, OtherHost.
    static const char* const kNames[] = {"trusted", "selfsigned", "expired", "otherhost"};
    const std::string stem = kNames[static_cast<int>(kind)];
    // For example Expired gives folder/expired.pem and folder/expired.key; fopen with "w"
    // overwrites them on a repeat call.
    const Files files{folder_ / (stem + ".pem"), folder_ / (stem + ".key")};
    Key caKey = ReadKey(caKey_);
    Cert caCert = ReadCert(caCert_);
    Key key = NewKey();
    const char* hosts = kind == Server::OtherHost ? "DNS:other.example" : "DNS:localhost,IP:127.0.0.1";
    const bool selfSigned = kind == Server::SelfSigned;
    // Expired runs from 10 days ago to 1 day ago; every other kind runs from a day ago to 30 days
    // ahead.
    const long from = kind == Server::Expired ? -10 * kDay : -kDay;
    const long to = kind == Server::Expired ? -kDay : 30 * kDay;
    Cert cert = MakeCert(key.get(), "127.0.0.1", selfSigned ? nullptr : caCert.get(),
                         selfSigned ? nullptr : caKey.get(), false, hosts, from, to);
    WritePem(files.cert, cert.get(), nullptr);
    WritePem(files.key, nullptr, key.get());
    return files;
}

} // namespace talonyx::test
