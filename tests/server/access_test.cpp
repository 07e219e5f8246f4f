// Who may do what, through the HTTP API of a server with accounts: each role against each action,
// and the requests that must be refused whoever sends them (no cookie, an ended session, a missing
// or wrong CSRF token). Every refusal leaves the company's files and the accounts file as they
// were.

#include <gtest/gtest.h>
#include <cstdio>
#include <vector>
#include <cstring>
#include <unistd.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <httplib.h>

#include <fstream>
#include <functional>
#include <atomic>
#include <future>
#include <thread>
#include <ostream>
#include <sstream>

#include "server/accounts.h"
#include "tests/server/board_server_fixture.h"

namespace tervalo {
namespace {

using nlohmann::json;

// What a browser holds after signing in.
struct Credentials {
  // Only the part before the first ';' of Set-Cookie, such as "tervalo_session=<64 characters>",
  // so Ask can send it back unchanged as the Cookie header.
  std::string cookie;  // "tervalo_session=..."
  // The "csrf" field of the sign-in answer, or empty when the answer has none; Ask sends it as
  // X-Tervalo-CSRF only when it is not empty.
  std::string csrf;
};

// The values index kNames in SignInAs and kWho in RoleActionTest, so the order here must stay the
// order of those arrays; kNobody is 0.
enum class Who { kNobody, kWriter, kMechanic, kScreen, kAdmin };

// Reads the file's whole text, so two reads compare byte for byte.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The company of BoardServerTest with four accounts: anna (writer), dave (mechanic 3, DAVE
// RUIZ), floor-tv (screen) and boss (admin). The server's clock is the test's.
class AccessTest : public BoardServerTest {
 public:
  // One password for anna, dave and boss; SetUp hashes it once and gives all three the same hash.
  static constexpr char kPassword[] = "correct-horse-7";

  // Writes the accounts file before any server starts; a failed ASSERT here ends the test before
  // its body runs.
  void SetUp() override {
    BoardServerTest::SetUp();
    AccountFile file(accounts_);
    std::string error;
    // HashCost::kFast is used for every hash in these tests.
    const std::string hash = HashPassword(kPassword, HashCost::kFast);
    ASSERT_TRUE(file.Add({"anna", Role::kWriter, 0, hash}, error)) << error;
    ASSERT_TRUE(file.Add({"dave", Role::kMechanic, 3, hash}, error)) << error;
    // The screen keeps TokenSecret(kToken) where the others keep a password hash, and signs in
    // with {"token": kToken}. Accounts other than dave's have mechanic 0; dave's 3 is the number
    // in /api/lists/3 and /api/sheets/3.
    ASSERT_TRUE(file.Add({"floor-tv", Role::kScreen, 0, TokenSecret(kToken)}, error)) << error;
    ASSERT_TRUE(file.Add({"boss", Role::kAdmin, 0, hash}, error)) << error;
    // Nothing reaches the file until this Save, after all four Adds.
    ASSERT_TRUE(file.Save(error)) << error;
  }

  // Callers may set other options, but the accounts file and the clock are always overwritten
  // here. The clock reads now_, so Advance moves the server's time without the test sleeping.
  void StartWithAccounts(ServerOptions options = {}) {
    options.accounts_file = accounts_.string();
    options.clock = [this] { return now_; };
    // Work sheets from a stand-in for the board program, which writes a one-line PDF.
    const std::filesystem::path sheets = base_ / "make-sheet";
    // The script remembers its last argument and writes one PDF header line into that path.
    std::ofstream(sheets) << "#!/bin/sh\nfor a; do last=$a; done; echo %PDF-1.4 > \"$last\"\n";
    // owner_all includes execute, so the server can run the script.
    std::filesystem::permissions(sheets, std::filesystem::perms::owner_all);
    options.sheets.program = sheets.string();
    StartServer(options);
  }

  // Sends neither cookie nor CSRF header, so it works before any session exists.
  httplib::Result SignIn(const json& body) {
    return client_->Post("/api/signin", body.dump(), "application/json");
  }

  // Signs in as `who`; no credentials for kNobody.
  Credentials SignInAs(Who who) {
    // Empty credentials make Ask send neither a Cookie nor a CSRF header.
    if (who == Who::kNobody) return {};
    // Indexed by the Who value; the empty names belong to kNobody and kScreen, which never sign in
    // by name.
    static const char* const kNames[] = {"", "anna", "dave", "", "boss"};
    const json body = who == Who::kScreen ? json{{"token", kToken}}
                                           : json{{"name", kNames[static_cast<int>(who)]}, {"password", kPassword}};
    auto res = SignIn(body);
    // EXPECT rather than ASSERT because the function returns a value; on failure it returns empty
    // credentials, so the caller's next request is answered 401 and the test still fails.
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 200) << res->body;
    // For example "tervalo_session=abc; HttpOnly" becomes "tervalo_session=abc"; with no ';' find
    // gives npos and substr keeps the whole header.
    const std::string cookie = res->get_header_value("Set-Cookie");
    return {cookie.substr(0, cookie.find(';')), json::parse(res->body).value("csrf", "")};
  }

  // Any method other than GET or DELETE goes out as a POST with a JSON body. Empty fields send no
  // header, so a test spoils credentials by clearing a field.
  httplib::Result Ask(const std::string& method, const std::string& path, const std::string& body,
                      const Credentials& as) {
    httplib::Headers headers;
    if (!as.cookie.empty()) headers.emplace("Cookie", as.cookie);
    if (!as.csrf.empty()) headers.emplace("X-Tervalo-CSRF", as.csrf);
    if (method == "GET") return client_->Get(path.c_str(), headers);
    if (method == "DELETE") return client_->Delete(path.c_str(), headers);
    return client_->Post(path.c_str(), headers, body, "application/json");
  }

  // Everything a refused request must leave as it was.
  struct Snapshot {
    std::map<std::string, std::string> files;
    std::string accounts;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };
  // Tests take it after signing in, so the sign-in's own effects are never counted against the
  // request under test.
  Snapshot Take() { return {DataFiles(), ReadText(accounts_)}; }

  // Moves only the time the server sees; session idle times and lifetimes are measured on it.
  void Advance(std::chrono::minutes minutes) { now_ += minutes; }

  // The screen's sign-in token, 64 characters long like the tokens the server hands out.
  static constexpr char kToken[] = "5f1d3c0a9b8e7d6c5f1d3c0a9b8e7d6c5f1d3c0a9b8e7d6c5f1d3c0a9b8e7d6c";
  // base_ belongs to the base class, so it is set before this member is.
  std::filesystem::path accounts_ = base_ / "accounts";
  // The server's clock returns only this value, never the real steady_clock.
  std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point(std::chrono::hours(1000));
};

// One action and what each role gets: the rules' table.
struct ActionCase {
  // Also the instance's name in the test output, through the name lambda of
  // INSTANTIATE_TEST_SUITE_P, so each name must be unique and fit to be a test name.
  std::string name;
  std::string method, path, body;
  int writer, mechanic, screen, admin;  // the status each role gets; nobody always gets 401
};
// Makes gtest print a case by its name instead of its bytes.
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class RoleActionTest : public AccessTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(RoleActionTest, EachRoleGetsWhatItsRulesAllow) {
  const ActionCase& c = GetParam();
  // One server for all five roles in a case, so the order of the loop below matters.
  StartWithAccounts();
  // The writer and the admin last: what they may do changes the files or the accounts.
  for (const auto& [who, status] : std::vector<std::pair<Who, int>>{
           {Who::kNobody, 401}, {Who::kScreen, c.screen}, {Who::kMechanic, c.mechanic},
           {Who::kWriter, c.writer}, {Who::kAdmin, c.admin}}) {
    // Same order as the Who enum.
    static const char* const kWho[] = {"nobody", "writer", "mechanic", "screen", "admin"};
    // Each failure names the role it happened for.
    SCOPED_TRACE(kWho[static_cast<int>(who)]);
    // Each role signs in afresh on the same server; kNobody gets empty credentials.
    const Credentials as = SignInAs(who);
    const Snapshot before = Take();
    auto res = Ask(c.method, c.path, c.body, as);
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, status) << res->body;
    // Only refusals are compared: an allowed request, such as a move or a new account, may change
    // the files.
    if (status == 401 || status == 403) {
      EXPECT_TRUE(Take() == before) << "a refused request changes nothing";
      // Parsed without exceptions; every refusal must name its reason in a non-empty "error"
      // field.
      const json body = json::parse(res->body, nullptr, false);
      EXPECT_FALSE(body.value("error", "").empty()) << "the refusal says why: " << res->body;
    }
  }
}

// Moves job 1 from the unassigned jobs to mechanic 3; it can be saved only once, since job 1 is no
// longer unassigned afterwards.
const std::string kMove = R"({"job": 1, "from": "unassigned", "to": 3})";
// Asking twice would meet the account bob already there, so only the admin, last in the loop, may
// add it.
const std::string kNewAccount = R"({"name": "bob", "role": "writer", "password": "another-one-9"})";

//                                                                  writer mechanic screen admin
const ActionCase kActions[] = {
    {"EveryLane", "GET", "/api/board", "", 200, 403, 200, 200},
    {"OwnList", "GET", "/api/lists/3", "", 200, 200, 200, 200},
    {"AnotherMechanicsList", "GET", "/api/lists/4", "", 200, 403, 200, 200},
    {"CardOfAJobOnTheOwnList", "GET", "/api/jobs/5", "", 200, 200, 403, 403},
    {"CardOfAnUnassignedJob", "GET", "/api/jobs/1", "", 200, 403, 403, 403},
    {"OwnSheet", "GET", "/api/sheets/3?columns=40", "", 200, 200, 403, 403},
    {"AnotherMechanicsSheet", "GET", "/api/sheets/4", "", 200, 403, 403, 403},
    {"OwnSheetsRows", "GET", "/api/sheets/3/rows?columns=40", "", 200, 200, 403, 403},
    {"AnotherMechanicsSheetsRows", "GET", "/api/sheets/4/rows", "", 200, 403, 403, 403},
    {"Move", "POST", "/api/move", kMove, 200, 403, 403, 403},
    {"Undo", "POST", "/api/undo", "{}", 409, 403, 403, 403},  // 409: allowed, and nothing to undo
    {"Refresh", "POST", "/api/refresh", "{}", 200, 403, 403, 403},
    {"ListAccounts", "GET", "/api/accounts", "", 403, 403, 403, 200},
    {"AddAnAccount", "POST", "/api/accounts", kNewAccount, 403, 403, 403, 201},
    {"AddAScreen", "POST", "/api/accounts", R"({"name": "tv-2", "role": "screen"})", 403, 403, 403, 201},
    {"ResetAPassword", "POST", "/api/accounts/dave/reset", R"({"password": "another-one-9"})", 403, 403, 403, 200},
    {"RemoveAnAccount", "DELETE", "/api/accounts/dave", "", 403, 403, 403, 200},
    {"WhoIsSignedIn", "GET", "/api/session", "", 200, 200, 200, 200},
    {"MoveLog", "GET", "/api/moves", "", 403, 403, 403, 200},
};
// With this lambda an instance is named after its case, as in
// Rules/RoleActionTest.EachRoleGetsWhatItsRulesAllow/Move.
INSTANTIATE_TEST_SUITE_P(Rules, RoleActionTest, ::testing::ValuesIn(kActions),
                         [](const auto& param_info) { return param_info.param.name; });

// A writer's move, asked with credentials that something has spoiled.
struct SpoiledCase {
  std::string name;
  // Runs after the writer has signed in and before the snapshot; it may change the credentials,
  // the server's clock or the accounts file.
  std::function<void(AccessTest&, Credentials&)> spoil;
  int status;
  // A part the refusal's "error" text must contain.
  std::string error_part;
};
void PrintTo(const SpoiledCase& c, std::ostream* os) { *os << c.name; }

class SpoiledSessionTest : public AccessTest, public ::testing::WithParamInterface<SpoiledCase> {};

TEST_P(SpoiledSessionTest, AMoveIsRefusedAndNothingChanges) {
  const SpoiledCase& c = GetParam();
  StartWithAccounts();
  Credentials as = SignInAs(Who::kWriter);
  // Spoiling comes before Take, so what spoil itself changes, such as anna's line in the accounts
  // file, is part of the state the move must leave as it was.
  c.spoil(*this, as);
  const Snapshot before = Take();
  auto res = Ask("POST", "/api/move", kMove, as);
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, c.status) << res->body;
  // The body must be JSON, since json::parse throws otherwise.
  EXPECT_NE(json::parse(res->body).value("error", "").find(c.error_part), std::string::npos) << res->body;
  EXPECT_TRUE(Take() == before) << "the files and the accounts are as they were";
}

// Edits the accounts file directly while the server runs, not through the API, so the server must
// notice the file's change by itself.
void ChangeAnna(const std::filesystem::path& file_path, bool remove) {
  AccountFile file(file_path);
  std::string error;
  ASSERT_TRUE(file.Load(error)) << error;
  // remove true drops anna; false gives her a new password hash, which ends her sessions as the
  // two cases below expect.
  ASSERT_TRUE(remove ? file.Remove("anna", error) : file.SetSecret("anna", HashPassword("new-password-1", HashCost::kFast), error));
  ASSERT_TRUE(file.Save(error)) << error;
}

const SpoiledCase kSpoiled[] = {
    {"NoCookie", [](AccessTest&, Credentials& as) { as.cookie.clear(); }, 401, "Sign in"},
    {"UnknownSession", [](AccessTest&, Credentials& as) { as.cookie = "tervalo_session=" + std::string(64, 'a'); },
     401, "Sign in"},
    {"NoCsrfToken", [](AccessTest&, Credentials& as) { as.csrf.clear(); }, 403, "sign-in token"},
    {"AnotherSessionsCsrfToken",
     [](AccessTest& t, Credentials& as) { as.csrf = t.SignInAs(Who::kWriter).csrf; }, 403,
     "sign-in token"},
    {"UnusedTooLong",
     [](AccessTest& t, Credentials&) { t.Advance(std::chrono::minutes(121)); }, 401,
     "without use"},
    {"PastItsLifetime",
     [](AccessTest& t, Credentials& as) {
       // 7 × 100 = 700 minutes, each gap under the 121 minutes that UnusedTooLong shows are too
       // long, and each board request counts as use.
       for (int i = 0; i < 7; ++i) {  // used every 100 minutes: never idle, but 12 hours pass
         t.Advance(std::chrono::minutes(100));
         ASSERT_EQ(t.Ask("GET", "/api/board", "", as)->status, 200) << "step " << i;
       }
       // 700 + 30 = 730 minutes since sign-in, past the 12 hours (720 minutes) a session may last
       // however it is used.
       t.Advance(std::chrono::minutes(30));
     },
     401, "has ended"},
    {"SignedOut",
     [](AccessTest& t, Credentials& as) {
       // Signing out is a POST, so it carries the CSRF token as well as the cookie.
       ASSERT_EQ(t.Ask("POST", "/api/signout", "{}", as)->status, 200);
     },
     401, "Sign in"},
    {"AccountRemoved",
     [](AccessTest& t, Credentials&) { ChangeAnna(t.accounts_, true); }, 401,
     "changed or removed"},
    {"PasswordReset",
     [](AccessTest& t, Credentials&) { ChangeAnna(t.accounts_, false); }, 401,
     "changed or removed"},
};
INSTANTIATE_TEST_SUITE_P(Sessions, SpoiledSessionTest, ::testing::ValuesIn(kSpoiled),
                         [](const auto& param_info) { return param_info.param.name; });

// An admin's change of the accounts through the API, and what must hold after it.
struct AccountChangeCase {
  std::string name;
  std::string method, path, body;
  int status;
  // Checks the change took effect; `answer` is the change's answer, `dave` a session of dave's
  // opened before it.
  std::function<void(AccessTest&, const json& answer, const Credentials& dave)> check;
};
void PrintTo(const AccountChangeCase& c, std::ostream* os) { *os << c.name; }

class AccountChangeTest : public AccessTest, public ::testing::WithParamInterface<AccountChangeCase> {};

// Each change is refused without the session's CSRF token, changing nothing; with it, it is made.
TEST_P(AccountChangeTest, IsMadeOnlyWithTheCsrfToken) {
  const AccountChangeCase& c = GetParam();
  StartWithAccounts();
  // Dave signs in before the change, so a check can tell whether his session outlives it.
  const Credentials dave = SignInAs(Who::kMechanic);
  Credentials boss = SignInAs(Who::kAdmin);
  // Keeps the token, then clears it, so the same change is tried first without it and then with
  // it.
  const std::string csrf = boss.csrf;
  boss.csrf.clear();
  const Snapshot before = Take();
  auto res = Ask(c.method, c.path, c.body, boss);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403) << res->body;
  EXPECT_TRUE(Take() == before) << "refused without the CSRF token, nothing changed";
  // A refused change must not end anyone's session either.
  EXPECT_EQ(Ask("GET", "/api/lists/3", "", dave)->status, 200) << "dave's session goes on";

  boss.csrf = csrf;
  res = Ask(c.method, c.path, c.body, boss);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, c.status) << res->body;
  // Cases such as 404, 409 and 400 are refused even with the token, and must still leave the files
  // and accounts as they were.
  if (c.status >= 400) {
    EXPECT_TRUE(Take() == before) << "a refused change leaves the accounts as they were";
  }
  const std::string text = ReadText(accounts_);
  // Several cases send "brand-new-pass-1"; whatever was made of it, the file must never hold it as
  // it was sent.
  EXPECT_EQ(text.find("brand-new-pass-1"), std::string::npos) << "no password in clear: " << text;
  c.check(*this, json::parse(res->body), dave);
}

const AccountChangeCase kAccountChanges[] = {
    {"AddAMechanic", "POST", "/api/accounts", R"({"name": "eve", "role": "mechanic", "mechanic": 4, "password": "brand-new-pass-1"})", 201,
     [](AccessTest& t, const json&, const Credentials&) {
       // The new account signs in with the password it was given, and the answer shows its role
       // and mechanic's number.
       auto res = t.SignIn({{"name", "eve"}, {"password", "brand-new-pass-1"}});
       ASSERT_EQ(res->status, 200) << res->body;
       EXPECT_EQ(json::parse(res->body)["role"], "mechanic");
       EXPECT_EQ(json::parse(res->body)["mechanic"], 4);
     }},
    {"AddAScreenTellsItsTokenOnce", "POST", "/api/accounts", R"({"name": "tv-2", "role": "screen"})", 201,
     [](AccessTest& t, const json& answer, const Credentials&) {
       // The only time the new screen's token is shown; a missing token gives an empty string and
       // fails the size check.
       const std::string token = answer.value("token", "");
       ASSERT_EQ(token.size(), 64u) << answer;
       EXPECT_EQ(ReadText(t.accounts_).find(token), std::string::npos) << "the file keeps the token's hash only";
       auto res = t.SignIn({{"token", token}});
       ASSERT_EQ(res->status, 200) << res->body;
       EXPECT_EQ(json::parse(res->body)["account"], "tv-2");
       // A fresh admin session lists the accounts; the token must not appear in that list.
       EXPECT_EQ(t.Ask("GET", "/api/accounts", "", t.SignInAs(Who::kAdmin))->body.find(token), std::string::npos);
     }},
    {"ResetAPasswordEndsTheSessions", "POST", "/api/accounts/dave/reset", R"({"password": "brand-new-pass-1"})", 200,
     [](AccessTest& t, const json& answer, const Credentials& dave) {
       // A password reset hands out no token; only a screen's reset does.
       EXPECT_FALSE(answer.contains("token")) << answer;
       // Dave's session opened before the reset is answered 401.
       EXPECT_EQ(t.Ask("GET", "/api/lists/3", "", dave)->status, 401) << "the old session ended";
       EXPECT_EQ(t.SignIn({{"name", "dave"}, {"password", AccessTest::kPassword}})->status, 401) << "the old password is gone";
       EXPECT_EQ(t.SignIn({{"name", "dave"}, {"password", "brand-new-pass-1"}})->status, 200);
     }},
    {"ResetAScreenGivesANewToken", "POST", "/api/accounts/floor-tv/reset", "{}", 200,
     [](AccessTest& t, const json& answer, const Credentials&) {
       // A screen's reset needs no body; the answer carries the new 64-character token.
       const std::string token = answer.value("token", "");
       ASSERT_EQ(token.size(), 64u) << answer;
       EXPECT_EQ(t.SignIn({{"token", AccessTest::kToken}})->status, 401) << "the old token signs in no more";
       EXPECT_EQ(t.SignIn({{"token", token}})->status, 200);
     }},
    {"RemoveAMechanic", "DELETE", "/api/accounts/dave", "", 200,
     [](AccessTest& t, const json&, const Credentials& dave) {
       // Removing the account ends the session opened before it.
       EXPECT_EQ(t.Ask("GET", "/api/lists/3", "", dave)->status, 401) << "his session ended";
       EXPECT_EQ(t.SignIn({{"name", "dave"}, {"password", AccessTest::kPassword}})->status, 401);
     }},
    {"ResetAnUnknownAccount", "POST", "/api/accounts/nobody/reset", R"({"password": "brand-new-pass-1"})", 404,
     [](AccessTest&, const json& answer, const Credentials&) {
       // The error text must match in full, with the name as the path gave it.
       EXPECT_EQ(answer.value("error", ""), "There is no account nobody.");
     }},
    {"ResetWithAShortPassword", "POST", "/api/accounts/dave/reset", R"({"password": "short"})", 409,
     [](AccessTest& t, const json& answer, const Credentials& dave) {
       // A 5-character password is refused with 409 for being under 8 characters, and dave's
       // session goes on since nothing changed.
       EXPECT_NE(answer.value("error", "").find("8 characters"), std::string::npos) << answer;
       EXPECT_EQ(t.Ask("GET", "/api/lists/3", "", dave)->status, 200) << "his session goes on";
     }},
    {"ResetAPasswordWithoutOne", "POST", "/api/accounts/dave/reset", "{}", 400,
     [](AccessTest&, const json& answer, const Credentials&) {
       // A body without "password" gets 400 rather than 409.
       EXPECT_NE(answer.value("error", "").find("password"), std::string::npos) << answer;
     }},
};
INSTANTIATE_TEST_SUITE_P(Admin, AccountChangeTest, ::testing::ValuesIn(kAccountChanges),
                         [](const auto& param_info) { return param_info.param.name; });

// Signs in twice as the same account to compare the two sessions.
TEST_F(AccessTest, TheSessionCookieIsRandomHttpOnlyAndStrict) {
  StartWithAccounts();
  auto first = SignIn({{"name", "anna"}, {"password", kPassword}});
  auto second = SignIn({{"name", "anna"}, {"password", kPassword}});
  ASSERT_TRUE(first && second);
  const std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("Path=/"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP on the loopback address: " << cookie;
  const std::string id = cookie.substr(0, cookie.find(';'));
  // The prefix "tervalo_session=" plus a 64-character id.
  EXPECT_EQ(id.size(), std::string("tervalo_session=").size() + 64) << id;
  // Compares with the second cookie cut to the same length, so differing attributes cannot make
  // the check pass.
  EXPECT_NE(id, second->get_header_value("Set-Cookie").substr(0, id.size())) << "each sign-in its own id";
  const json body = json::parse(first->body);
  EXPECT_EQ(body["role"], "writer");
  // Each session has its own CSRF token, 64 characters long.
  EXPECT_NE(body["csrf"], json::parse(second->body)["csrf"]);
  EXPECT_EQ(body["csrf"].get<std::string>().size(), 64u);
}

TEST_F(AccessTest, AWrongPasswordAndAnUnknownNameGetTheSameAnswer) {
  StartWithAccounts();
  auto wrong = SignIn({{"name", "anna"}, {"password", "not-the-one"}});
  auto unknown = SignIn({{"name", "nobody"}, {"password", kPassword}});
  // A token of the right length that belongs to no account.
  auto token = SignIn({{"token", std::string(64, '0')}});
  ASSERT_TRUE(wrong && unknown && token);
  EXPECT_EQ(wrong->status, 401);
  // The same body for a wrong password and an unknown name, so the answer does not tell whether a
  // name has an account.
  EXPECT_EQ(wrong->body, unknown->body);
  // A failed sign-in sets no cookie.
  EXPECT_TRUE(wrong->get_header_value("Set-Cookie").empty());
  EXPECT_EQ(token->status, 401) << token->body;
  EXPECT_EQ(SignIn({{"token", kToken}})->status, 200) << "the screen's own token";
}

// After five failures for one account each attempt waits, from 30 seconds doubling; the right
// password does not get through while it waits, and does after.
TEST_F(AccessTest, FailedSignInsOfAnAccountBackOff) {
  StartWithAccounts();
  // Uses up the failures allowed free for one account.
  for (int i = 0; i < SignInLimits::kFreePerAccount; ++i) {
    ASSERT_EQ(SignIn({{"name", "anna"}, {"password", "guess-" + std::to_string(i)}})->status, 401) << i;
  }
  // The right password is refused with 429 too while the wait lasts; Retry-After gives the wait in
  // seconds.
  auto res = SignIn({{"name", "anna"}, {"password", kPassword}});
  EXPECT_EQ(res->status, 429);
  EXPECT_EQ(res->get_header_value("Retry-After"), "30");
  EXPECT_NE(json::parse(res->body)["error"].get<std::string>().find("for anna: try again in 30 seconds"),
            std::string::npos) << res->body;
  // The wait is per account: dave, from the same address, still signs in.
  EXPECT_EQ(SignIn({{"name", "dave"}, {"password", kPassword}})->status, 200) << "other accounts sign in";

  // 31 seconds passes the 30-second wait; the next wrong guess is counted again, and the next wait
  // is 2 × 30 = 60 seconds.
  now_ += std::chrono::seconds(31);
  EXPECT_EQ(SignIn({{"name", "anna"}, {"password", "guess-again"}})->status, 401);
  res = SignIn({{"name", "anna"}, {"password", kPassword}});
  EXPECT_EQ(res->get_header_value("Retry-After"), "60") << "the wait doubles: " << res->body;
  // 61 seconds passes the 60-second wait, and the right password gets through.
  now_ += std::chrono::seconds(61);
  EXPECT_EQ(SignIn({{"name", "anna"}, {"password", kPassword}})->status, 200);
}

// Guesses spread over many names are held back by their address.
TEST_F(AccessTest, FailedSignInsFromOneAddressBackOff) {
  StartWithAccounts();
  // One failure for each of many names, none of them an account, so no single account reaches its
  // limit.
  for (int i = 0; i < SignInLimits::kFreePerAddress; ++i) {
    ASSERT_EQ(SignIn({{"name", "name" + std::to_string(i)}, {"password", "guess"}})->status, 401) << i;
  }
  // Anna herself has failed no sign-in here, yet her right password waits because of the address
  // it comes from.
  auto res = SignIn({{"name", "anna"}, {"password", kPassword}});
  EXPECT_EQ(res->status, 429);
  EXPECT_NE(json::parse(res->body)["error"].get<std::string>().find("from this computer"), std::string::npos)
      << res->body;
}

// A signed-in writer goes on working while others hold the server's connections open without
// ending their requests and a flood of wrong sign-ins comes from one address: the threads and
// the queue are bounded, silent connections time out, and the flood is slowed, not the writer.
TEST_F(AccessTest, ASignedInWriterMovesWhileSilentConnectionsAndASignInFloodGoOn) {
  ServerOptions options;
  // Two workers and four queued places, fewer than the eight silent connections below; a second
  // without data ends a connection's read.
  options.workers = 2;
  options.event_streams = 1;
  options.queued = 4;
  options.read_timeout = std::chrono::seconds(1);
  StartWithAccounts(options);
  const Credentials anna = SignInAs(Who::kWriter);
  // Each connection announces a 100000-byte body it never sends, so only the read timeout frees
  // the thread that took it.
  HoldSilentConnections(8, "POST /api/signin HTTP/1.1\r\nContent-Length: 100000\r\n");  // never ends
  std::atomic<int> refused{0};
  // Ten wrong guesses, alternating anna and boss, from a second client; a guess counts as refused
  // when answered 401 or 429.
  auto flood = std::async(std::launch::async, [this, &refused] {
    httplib::Client guesser("127.0.0.1", server_->Port());
    // A long read timeout, so a guess kept waiting in the queue or by a back-off is still answered
    // instead of failing on the client side.
    guesser.set_read_timeout(60, 0);
    for (int i = 0; i < 10; ++i) {
      const json guess{{"name", i % 2 == 0 ? "anna" : "boss"}, {"password", "guess-" + std::to_string(i)}};
      auto res = guesser.Post("/api/signin", guess.dump(), "application/json");
      if (res && (res->status == 401 || res->status == 429)) ++refused;
    }
  });
  // The same for the writer's own client.
  client_->set_read_timeout(60, 0);
  const auto asked = std::chrono::steady_clock::now();
  auto res = Ask("POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 3})", anna);
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200) << res->body;
  // Mechanic 3's saved list held jobs 5 and 6; the move adds job 1 at its end.
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{5, 6, 1}));
  // Only printed, not checked: how long the move waited behind the silent connections and the
  // flood.
  std::fprintf(stderr, "the writer's move was answered after %.1f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
  // Waits for all ten guesses before counting them.
  flood.get();
  EXPECT_EQ(refused.load(), 10) << "every guess refused";
}

// Every move through the API is logged with its account and address, saved or refused; the admin
// reads the log, and the job's card says who moved it last.
TEST_F(AccessTest, MovesAreLoggedWithWhoAndTheCardSaysWhoMovedTheJobLast) {
  StartWithAccounts();
  const Credentials anna = SignInAs(Who::kWriter);
  // The first move is saved, the second is refused because job 1 has left the unassigned jobs, and
  // the undo sends it back: three entries for job 1.
  ASSERT_EQ(Ask("POST", "/api/move", kMove, anna)->status, 200);
  ASSERT_EQ(Ask("POST", "/api/move", kMove, anna)->status, 409) << "job 1 is no longer unassigned";
  ASSERT_EQ(Ask("POST", "/api/undo", "{}", anna)->status, 200);

  auto res = Ask("GET", "/api/moves?job=1", "", SignInAs(Who::kAdmin));
  ASSERT_EQ(res->status, 200) << res->body;
  // Newest first: [0] is the undo, [1] the refused move, [2] the saved one.
  const json moves = json::parse(res->body)["moves"];
  ASSERT_EQ(moves.size(), 3u) << moves;
  EXPECT_EQ(moves[0]["undo"], true);
  EXPECT_EQ(moves[0]["to"], "unassigned");
  EXPECT_EQ(moves[1]["saved"], false);
  EXPECT_EQ(moves[1]["status"], 409);
  EXPECT_NE(moves[1]["reason"].get<std::string>().find("Job 1"), std::string::npos) << moves[1];
  EXPECT_EQ(moves[2]["saved"], true);
  // The name of mechanic 3 as the company's files give it.
  EXPECT_EQ(moves[2]["toName"], "DAVE RUIZ");
  for (const json& move : moves) {
    EXPECT_EQ(move["account"], "anna");
    EXPECT_EQ(move["address"], "127.0.0.1");
  }
  res = Ask("GET", "/api/jobs/1", "", anna);
  ASSERT_EQ(res->status, 200) << res->body;
  // rfind with position 0 checks that the text starts with this prefix; the time after "at "
  // changes from run to run.
  EXPECT_EQ(json::parse(res->body)["lastMove"].get<std::string>().rfind("undo: sent back to the unassigned jobs by anna at ", 0), 0u)
      << res->body;
}

// A page's event stream ends when its session does, and it keeps no session alive by itself.
TEST_F(AccessTest, AnEventStreamEndsWithItsSession) {
  // Set by hand instead of through StartWithAccounts: a 50 ms keep-alive makes the stream send
  // chunks often, and no sheet program is needed.
  ServerOptions options;
  options.accounts_file = accounts_.string();
  options.clock = [this] { return now_; };
  options.keepalive = std::chrono::milliseconds(50);
  StartServer(options);
  const Credentials anna = SignInAs(Who::kWriter);
  std::atomic<int> chunks{0};
  std::promise<int> ended;
  std::thread stream([&] {
    httplib::Client events("127.0.0.1", server_->Port());
    events.set_read_timeout(60, 0);
    // The stream carries anna's cookie and no CSRF token; the callback counts each chunk and
    // returning true keeps reading.
    auto res = events.Get("/api/events", {{"Cookie", anna.cookie}}, [&](const char*, size_t) {
      ++chunks;
      return true;
    });
    // -1 if the request failed without an answer.
    ended.set_value(res ? res->status : -1);
  });
  // Waits until the stream has sent `more` chunks beyond `seen` (its session checked meanwhile).
  const auto sent_more = [&](int seen, int more) {
    // Polls every 50 ms for at most 600 × 50 ms = 30 seconds.
    for (int i = 0; i < 600 && chunks.load() < seen + more; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return chunks.load() >= seen + more;
  };
  ASSERT_TRUE(sent_more(0, 1));
  // 100 minutes on, the stream goes on; 30 more and the session has been unused for longer than
  // it may be: the stream alone did not keep it.
  Advance(std::chrono::minutes(100));
  // After 100 minutes the session is still valid, and two more chunks show the stream still
  // sending.
  ASSERT_TRUE(sent_more(chunks.load(), 2));
  // Now 130 minutes without a request of anna's; the chunks the stream sent did not count as use.
  Advance(std::chrono::minutes(30));
  auto end = ended.get_future();
  const bool stopped = end.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(stopped) << "the stream goes on after its session ended";
  // Stopping the server ends the stream, so join below cannot wait for ever.
  if (!stopped) StopServer();
  stream.join();
  if (stopped) {
    // The stream had already answered 200 before the session ended, so that is the status it
    // finishes with.
    EXPECT_EQ(end.get(), 200);
  }
  // The session itself has ended, not just the stream.
  EXPECT_EQ(Ask("GET", "/api/board", "", anna)->status, 401);
}

TEST_F(BoardServerTest, WithoutAccountsThereIsNoSignInAndTheAccountsCannotBeKept) {
  // No accounts file is set in the options, so the server runs without accounts.
  StartServer();
  auto res = client_->Post("/api/signin", R"({"name": "anna", "password": "x"})", "application/json");
  EXPECT_EQ(res->status, 409) << res->body;
  res = client_->Get("/api/session");
  EXPECT_EQ(json::parse(res->body)["accounts"], false);
  res = client_->Get("/api/accounts");
  // The refusal names the `tervalo-server user add` command for making accounts.
  EXPECT_EQ(res->status, 403);
  EXPECT_NE(res->body.find("tervalo-server user add"), std::string::npos) << res->body;
}

}  // namespace
}  // namespace tervalo
