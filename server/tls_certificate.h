#pragma once
// The server's TLS certificate: the admin's own (from the configuration), or, when there is none,
// a self-signed one made at the first start and kept for the next ones, so that its fingerprint,
// once trusted by the shop's browsers, stays the same. The fingerprint (SHA-256 of the
// certificate) goes to the log at every start: a person compares it with what the browser shows
// before trusting the certificate.

#include <filesystem>
#include <string>
#include <vector>

namespace tervalo {

struct TlsFiles {
  std::string certificate;  // PEM
  std::string key;          // PEM, readable by its owner only
};

// The self-signed certificate and key in `folder` (server.crt, server.key), made when either is
// missing: an ECDSA P-256 key, valid for ten years, for the names and addresses in `names` (the
// first is its subject). False with the reason.
bool EnsureSelfSignedCertificate(const std::filesystem::path& folder, const std::vector<std::string>& names,
                                 TlsFiles& files, std::string& error);

// The SHA-256 fingerprint of the certificate in a PEM file, as browsers show it ("AB:CD:...");
// empty with the reason when the file cannot be read.
std::string CertificateFingerprint(const std::string& certificate_file, std::string& error);

}  // namespace tervalo
