/*
 * Makes and keeps a self-signed TLS certificate, and reads fingerprints.
 * EnsureSelfSignedCertificate does nothing when both files exist. Otherwise it makes the folder
 * and a P-256 key, builds a certificate signed by that key through MakeCertificate, and writes the
 * key, then the certificate, as PEM files readable by their owner only. CertificateFingerprint
 * reads a PEM certificate back and prints its SHA-256 digest as colon-separated hex. OpenSSL
 * objects are held in unique_ptrs whose deleter calls the matching free function.
 */
#include "server/tls_certificate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace tervalo {

namespace {

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

std::string OpenSslError(const std::string& what) {
  // Only the earliest queued OpenSSL error is reported; "unknown error" stays when the queue is
  // empty.
  const unsigned long code = ERR_get_error();
  char text[256] = "unknown error";
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  return what + ": " + text;
}

bool IsAddress(const std::string& name) {
  // 16 bytes hold an IPv4 or an IPv6 address; inet_pton returns 1 only for a valid one.
  unsigned char bytes[16];
  return inet_pton(AF_INET, name.c_str(), bytes) == 1 || inet_pton(AF_INET6, name.c_str(), bytes) == 1;
}

// "DNS:name" or "IP:address" for each name, as the certificate's subject alternative names.
std::string AlternativeNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (name.empty() || name.find(',') != std::string::npos) continue;
    if (!text.empty()) text += ",";
    text += (IsAddress(name) ? "IP:" : "DNS:") + name;
  }
  return text;
}

Certificate MakeCertificate(EVP_PKEY* key, const std::vector<std::string>& names, std::string& error) {
  Certificate cert(X509_new());
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit makes the 16 random bytes read as a positive number.
  serial[0] &= 0x7F;  // a positive serial number
  std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>> number(BN_bin2bn(serial, sizeof serial, nullptr));
  X509_EXTENSION* extension = nullptr;
  X509V3_CTX context;
  // The value 2 means X.509 version 3, which extensions need. notBefore is set an hour back so
  // that clients whose clocks run somewhat behind still accept a new certificate.
  bool ok = cert && number && X509_set_version(cert.get(), 2) == 1 &&
            BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())) != nullptr &&
            X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600) != nullptr &&
            X509_set_pubkey(cert.get(), key) == 1;
  X509_NAME* subject = ok ? X509_get_subject_name(cert.get()) : nullptr;
  // The first name becomes the subject's CN, so names must not be empty here;
  // EnsureSelfSignedCertificate checks this before calling.
  ok = ok && X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                        reinterpret_cast<const unsigned char*>(names.front().c_str()), -1, -1, 0) == 1;
  ok = ok && X509_set_issuer_name(cert.get(), subject) == 1;
  if (ok) {
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    const std::string alternative = AlternativeNames(names);
    extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternative.c_str());
    ok = extension != nullptr && X509_add_ext(cert.get(), extension, -1) == 1;
    // X509_add_ext keeps its own copy, so the extension is freed here whether it was added or not.
    X509_EXTENSION_free(extension);
  }
  ok = ok && X509_sign(cert.get(), key, EVP_sha256()) > 0;
  if (!ok) {
    error = OpenSslError("the self-signed certificate could not be made");
    return nullptr;
  }
  return cert;
}

// Writes PEM text to a new file readable by its owner only.
template <typename Write>
bool WritePem(const std::filesystem::path& path, Write write, std::string& error) {
  // open gives a newly created file mode 0600 from the start, so the key is never readable by
  // others.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) ::close(fd);
    error = "cannot write " + path.string();
    return false;
  }
  const bool ok = write(file) == 1;
  // fclose is checked as well, because buffered PEM text may fail only when it is flushed.
  if (std::fclose(file) != 0 || !ok) {
    error = OpenSslError("cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace

bool EnsureSelfSignedCertificate(const std::filesystem::path& folder, const std::vector<std::string>& names,
                                 TlsFiles& files, std::string& error) {
  files = {(folder / "server.crt").string(), (folder / "server.key").string()};
  std::error_code ignored;
  // Both files must exist to be kept; if either is missing, both are made anew.
  if (std::filesystem::exists(files.certificate, ignored) && std::filesystem::exists(files.key, ignored)) return true;
  if (names.empty()) return error = "the certificate needs a name", false;
  std::filesystem::create_directories(folder, ignored);
  ::chmod(folder.c_str(), 0700);
  Key key(EVP_EC_gen("P-256"));
  if (!key) return error = OpenSslError("the certificate's key could not be made"), false;
  const Certificate cert = MakeCertificate(key.get(), names, error);
  if (!cert) return false;
  // The key is written before the certificate. A failure in between leaves no certificate, so the
  // next start makes both again.
  return WritePem(files.key, [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }, error) &&
         WritePem(files.certificate, [&](FILE* f) { return PEM_write_X509(f, cert.get()); }, error);
}

std::string CertificateFingerprint(const std::string& certificate_file, std::string& error) {
  Bio bio(BIO_new_file(certificate_file.c_str(), "r"));
  Certificate cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert) {
    error = OpenSslError("cannot read the certificate " + certificate_file);
    return "";
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(cert.get(), EVP_sha256(), digest, &length) != 1) {
    error = OpenSslError("cannot take the fingerprint of " + certificate_file);
    return "";
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  // Each byte becomes two upper-case hex digits (0xAB gives "AB"), so a 32-byte SHA-256 digest
  // gives 95 characters.
  for (unsigned int i = 0; i < length; ++i) {
    if (i > 0) text += ':';
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

}  // namespace tervalo
