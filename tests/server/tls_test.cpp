// The server beyond the loopback address: only with accounts, only over TLS, with the self-signed
// certificate it makes kept from one start to the next; the session cookie marked Secure.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "server/accounts.h"
#include "server/tls_certificate.h"
#include "tests/server/board_server_fixture.h"

namespace tervalo {
namespace {

using nlohmann::json;

constexpr char kPassword[] = "correct-horse-7";

class TlsTest : public BoardServerTest {
 protected:
  void SetUp() override {
    BoardServerTest::SetUp();
    std::string error;
    ASSERT_TRUE(EnsureSelfSignedCertificate(base_ / "tls", {"bench4", "localhost", "127.0.0.1"}, files_, error)) << error;
  }

  void AddWriter() {
    AccountFile file(accounts_);
    std::string error;
    // HashCost::kFast keeps the password hash cheap for tests; Role::kWriter is what lets this
    // account move jobs in the sign-in test.
    ASSERT_TRUE(file.Add({"anna", Role::kWriter, 0, HashPassword(kPassword, HashCost::kFast)}, error)) << error;
    ASSERT_TRUE(file.Save(error)) << error;
  }

  // Without tls the certificate and key fields keep their defaults, which is how the plain-HTTP
  // address cases are built.
  ServerOptions Options(const std::string& address, bool tls) {
    ServerOptions options;
    options.address = address;
    options.accounts_file = accounts_.string();
    if (tls) {
      options.tls_certificate = files_.certificate;
      options.tls_key = files_.key;
    }
    return options;
  }

  // Why a server with these options does not bind, or "" when it does.
  std::string BindRefused(const ServerOptions& options) {
    // A fresh service per call rather than the fixture's server, so each case binds on its own and
    // nothing is left running after it.
    BoardService service(host_, "");
    std::string error;
    EXPECT_TRUE(service.Start(error)) << error;
    ServerOptions any_port = options;
    // Port 0 lets the system pick a free port, so the cases never compete for one fixed port.
    any_port.port = 0;
    BoardServer server(service, any_port);
    return server.Bind(error) ? "" : error;
  }

  // A client that trusts exactly the certificate the server made.
  std::unique_ptr<httplib::SSLClient> Client() {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->Port());
    // Trusting only this file means the handshake fails unless the server presents the very
    // certificate EnsureSelfSignedCertificate made.
    client->set_ca_cert_path(files_.certificate.c_str());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(10, 0);
    return client;
  }

  TlsFiles files_;
  std::filesystem::path accounts_ = base_ / "accounts";
};

TEST_F(TlsTest, TheSelfSignedCertificateIsMadeOnceAndItsKeyIsPrivate) {
  std::string error;
  const std::string fingerprint = CertificateFingerprint(files_.certificate, error);
  // 32 two-digit hex groups with 31 colons between them give 32 * 3 - 1 = 95 characters, with the
  // first colon at index 2.
  ASSERT_EQ(fingerprint.size(), 32u * 3 - 1) << error;
  EXPECT_EQ(fingerprint[2], ':');
  struct stat info{};
  ASSERT_EQ(::stat(files_.key.c_str(), &info), 0);
  // The mask drops the file-type bits, leaving the permission bits: read and write for the owner
  // only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  TlsFiles again;
  // A second call with a different name list still finds the existing files, shown by the
  // unchanged fingerprint.
  ASSERT_TRUE(EnsureSelfSignedCertificate(base_ / "tls", {"bench4"}, again, error)) << error;
  EXPECT_EQ(CertificateFingerprint(again.certificate, error), fingerprint) << "the next start keeps it";
  // A missing certificate gives an empty fingerprint and puts the reason in error.
  EXPECT_TRUE(CertificateFingerprint((base_ / "none.crt").string(), error).empty());
  EXPECT_NE(error.find("cannot read the certificate"), std::string::npos) << error;
}

struct AddressCase {
  std::string name;
  std::string address;
  bool accounts, tls;
  std::string error_part;  // empty: it binds
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

// Parameterized on top of TlsTest so every address case gets the fixture's certificate and
// accounts path.
class ListenTest : public TlsTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ListenTest, BeyondTheLoopbackAddressNeedsAccountsAndTls) {
  const AddressCase& c = GetParam();
  // When accounts is false the accounts file is never written, so the server starts with no
  // account at all.
  if (c.accounts) AddWriter();
  const std::string refused = BindRefused(Options(c.address, c.tls));
  if (c.error_part.empty()) {
    EXPECT_EQ(refused, "");
  } else {
    EXPECT_NE(refused.find(c.error_part), std::string::npos) << refused;
  }
}

const AddressCase kAddresses[] = {
    {"LoopbackWithoutAnything", "127.0.0.1", false, false, ""},
    {"LoopbackOverTls", "127.0.0.1", true, true, ""},
    {"NetworkWithoutAccounts", "0.0.0.0", false, true, "no accounts yet"},
    {"NetworkInPlainHttp", "0.0.0.0", true, false, "refusing to serve plain HTTP"},
    {"NetworkWithAccountsOverTls", "0.0.0.0", true, true, ""},
};
INSTANTIATE_TEST_SUITE_P(Addresses, ListenTest, ::testing::ValuesIn(kAddresses),
                         [](const auto& param_info) { return param_info.param.name; });

TEST_F(TlsTest, AServerOnTheNetworkSignsInOverTlsWithASecureCookie) {
  AddWriter();
  ServerOptions options = Options("0.0.0.0", true);
  StartServer(options);
  auto client = Client();
  auto res = client->Get("/api/board");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 401) << "no board without a session, on the network: " << res->body;

  res = client->Post("/api/signin", json{{"name", "anna"}, {"password", kPassword}}.dump(), "application/json");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  ASSERT_EQ(res->status, 200) << res->body;
  const std::string cookie = res->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
  // Only the name=value part before the first ';' of Set-Cookie goes back; the CSRF token from the
  // sign-in body must go with it on each change.
  const httplib::Headers as{{"Cookie", cookie.substr(0, cookie.find(';'))},
                            {"X-Tervalo-CSRF", json::parse(res->body)["csrf"].get<std::string>()}};
  res = client->Post("/api/move", as, R"({"job": 1, "from": "unassigned", "to": 3})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  // Mechanic 3's saved list held jobs 5 and 6; the move appends job 1 after them.
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{5, 6, 1}));

  // A page of another site is refused even with the session; so is plain HTTP on the port.
  httplib::Headers foreign = as;
  // Same cookie and token, only a foreign Origin: the session alone is not enough, and the move is
  // refused with 403.
  foreign.emplace("Origin", "https://evil.example");
  res = client->Post("/api/move", foreign, R"({"job": 2, "from": "unassigned", "to": 3})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403) << res->body;
  httplib::Client plain("127.0.0.1", server_->Port());
  plain.set_read_timeout(5, 0);
  auto in_clear = plain.Get("/api/board");
  // Plain HTTP on the TLS port may fail outright or get a 400 answer; either outcome passes.
  EXPECT_TRUE(!in_clear || in_clear->status == 400) << "plain HTTP is not served on the TLS port";
  // The list is still 5, 6, 1, so neither refused request saved a move.
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{5, 6, 1}));
}

}  // namespace
}  // namespace tervalo
