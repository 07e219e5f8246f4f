// The accounts file and `tervalo-server user ...`: passwords kept only as hashes, screens' tokens
// shown once, every refused command leaving the file as it was, damaged files named by line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "server/accounts.h"
#include "server/user_command.h"

namespace tervalo {
namespace {

// A folder of the test's own, removed with everything in it when the test ends.
class ScratchDir {
 public:
  // The suite's and test's names plus the process id give each test and each run its own folder.
  ScratchDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // A parameterized test's name holds '/', which would otherwise make a nested path.
    std::replace(name.begin(), name.end(), '/', '_');  // a case of a table: "Test/Case"
    path_ = std::filesystem::path(::testing::TempDir()) / ("tervalo-" + name + "-" + std::to_string(::getpid()));
    // Anything left at this path from before is removed, so each test starts from an empty folder.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Reads the file's whole text, so a refused command's effect is checked byte for byte.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class UserCommandTest : public ::testing::Test {
 protected:
  // Runs `user ...` with `password` as what the prompt reads (nothing: none given).
  int Run(const std::vector<std::string>& args, std::optional<std::string> password = std::nullopt) {
    out_.str("");
    err_.str("");
    asked_ = 0;
    // The prompt's text is ignored; every call is counted in asked_ and gets the same answer,
    // nullopt meaning nothing was typed.
    const UserCommandIo io{[&](const std::string&) {
                             ++asked_;
                             return password;
                           },
                           out_, err_};
    return RunUserCommand(args, file_, HashCost::kFast, io);
  }
  // A new AccountFile each call, so it reads what is on disk now; EXPECT lets it return even when
  // loading fails.
  AccountFile Loaded() {
    AccountFile accounts(file_);
    std::string error;
    EXPECT_TRUE(accounts.Load(error)) << error;
    return accounts;
  }

  ScratchDir dir_;
  // Built from dir_, so dir_ must stay declared before it.
  std::filesystem::path file_ = dir_.path() / "accounts";
  std::ostringstream out_, err_;
  int asked_ = 0;
};

TEST_F(UserCommandTest, APasswordIsKeptOnlyAsItsHashInAFileOnlyItsOwnerReads) {
  ASSERT_EQ(Run({"add", "anna", "--role", "writer"}, "brake-pads-42"), 0) << err_.str();
  ASSERT_EQ(Run({"add", "dave", "--role", "mechanic", "--mechanic", "3"}, "oil-change-7"), 0) << err_.str();
  const std::string text = ReadText(file_);
  EXPECT_EQ(text.find("brake-pads-42"), std::string::npos) << text;
  // The file holds an argon2id hash where the password would be.
  EXPECT_NE(text.find("$argon2id$"), std::string::npos) << text;
  struct stat info{};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  // Only the owner may read or write the file: mode 0600.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const AccountFile accounts = Loaded();
  ASSERT_EQ(accounts.accounts().size(), 2u);
  // Accounts keep the order they were added in, so dave, added second, is at index 1.
  const Account& dave = accounts.accounts()[1];
  EXPECT_EQ(dave.role, Role::kMechanic);
  EXPECT_EQ(dave.mechanic, 3);
  EXPECT_TRUE(PasswordMatches(*accounts.Find("anna"), "brake-pads-42"));
  EXPECT_FALSE(PasswordMatches(*accounts.Find("anna"), "brake-pads-43"));
  // Each account has its own hash: anna's password does not match dave's.
  EXPECT_FALSE(PasswordMatches(dave, "brake-pads-42"));

  ASSERT_EQ(Run({"list"}), 0);
  // One line per account, name and role separated by a tab; a mechanic's number follows his role.
  EXPECT_EQ(out_.str(), "anna\twriter\ndave\tmechanic 3\n");
}

TEST_F(UserCommandTest, ResetGivesANewPasswordAndRemoveTakesTheAccountAway) {
  ASSERT_EQ(Run({"add", "anna", "--role", "admin"}, "first-password"), 0) << err_.str();
  // The prompt answers with the new password for the reset.
  ASSERT_EQ(Run({"reset", "anna"}, "second-password"), 0) << err_.str();
  EXPECT_FALSE(PasswordMatches(*Loaded().Find("anna"), "first-password"));
  EXPECT_TRUE(PasswordMatches(*Loaded().Find("anna"), "second-password"));
  ASSERT_EQ(Run({"remove", "anna"}), 0) << err_.str();
  // Counts only the remove, since Run reset asked_.
  EXPECT_EQ(asked_, 0) << "removing asks for no password";
  EXPECT_TRUE(Loaded().accounts().empty());
}

TEST_F(UserCommandTest, AScreensTokenIsShownOnceAndFindsItsAccount) {
  ASSERT_EQ(Run({"add", "floor-tv", "--role", "screen"}), 0) << err_.str();
  // Adding a screen asks for no password; the command prints its token instead.
  EXPECT_EQ(asked_, 0) << "a screen has no password";
  const std::string said = out_.str();
  const size_t at = said.find("#screen=");
  ASSERT_NE(at, std::string::npos) << said;
  // The token is the 64 characters after "#screen=", which is 8 characters long.
  const std::string token = said.substr(at + 8, 64);
  EXPECT_EQ(ReadText(file_).find(token), std::string::npos) << "the file keeps only the token's hash";
  const AccountFile accounts = Loaded();
  const Account* found = accounts.FindByToken(token);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "floor-tv");
  // A token that belongs to no account finds none.
  EXPECT_EQ(accounts.FindByToken(std::string(64, '0')), nullptr);
  EXPECT_FALSE(PasswordMatches(*found, token)) << "a token is not a password";

  ASSERT_EQ(Run({"reset", "floor-tv"}), 0) << err_.str();
  // A reset gives the screen a new token, and the old one finds no account.
  EXPECT_EQ(Loaded().FindByToken(token), nullptr) << "a reset token no longer signs in";
}

// Two changes at once would each write the file as they read it, and one would be lost: while
// another change holds the accounts, a command waits a moment and then gives up, changing nothing.
TEST_F(UserCommandTest, ACommandWaitsForAnotherChangeAndThenGivesUp) {
  ASSERT_EQ(Run({"add", "anna", "--role", "writer"}, "brake-pads-42"), 0) << err_.str();
  const std::string before = ReadText(file_);
  {
    // Held until the end of this block, where its destructor lets go of the lock.
    const AccountFileLock other(file_);
    ASSERT_TRUE(other.held());
    // While the lock is held the command exits 1 with a message instead of writing.
    EXPECT_EQ(Run({"add", "bob", "--role", "writer"}, "long-enough-1"), 1);
    EXPECT_NE(err_.str().find("another change of the accounts"), std::string::npos) << err_.str();
    EXPECT_EQ(ReadText(file_), before);
  }
  // The same command, with the lock let go, is made.
  EXPECT_EQ(Run({"add", "bob", "--role", "writer"}, "long-enough-1"), 0) << "the lock let go: " << err_.str();
  EXPECT_NE(Loaded().Find("bob"), nullptr);
}

struct RefusedCase {
  std::string name;
  std::vector<std::string> args;
  std::optional<std::string> password;
  // The exit status expected; the table's cases use 1 and 2, never 0.
  int status;
  // A part stderr must contain.
  std::string error_part;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class UserCommandRefusedTest : public UserCommandTest, public ::testing::WithParamInterface<RefusedCase> {};

// The file holds anna (writer) before each case; a refused command leaves it byte for byte.
TEST_P(UserCommandRefusedTest, LeavesTheFileAsItWas) {
  const RefusedCase& c = GetParam();
  // Anna exists before each case, so TwiceTheSameName finds her.
  ASSERT_EQ(Run({"add", "anna", "--role", "writer"}, "brake-pads-42"), 0) << err_.str();
  const std::string before = ReadText(file_);
  EXPECT_EQ(Run(c.args, c.password), c.status);
  EXPECT_NE(err_.str().find(c.error_part), std::string::npos) << err_.str();
  // Byte for byte, including the file's permissions line by line content.
  EXPECT_EQ(ReadText(file_), before);
}

const RefusedCase kRefused[] = {
    {"NoVerb", {}, std::nullopt, 2, "say what to do"},
    {"UnknownVerb", {"rename", "anna"}, std::nullopt, 2, "unknown user command rename"},
    {"AddWithoutRole", {"add", "bob"}, "long-enough-1", 2, "needs --role"},
    {"UnknownRole", {"add", "bob", "--role", "boss"}, "long-enough-1", 2, "unknown role boss"},
    {"PasswordOnTheCommandLine", {"add", "bob", "--role", "writer", "--password", "x"}, std::nullopt, 2,
     "unknown option --password"},
    {"MechanicWithoutNumber", {"add", "dave", "--role", "mechanic"}, "long-enough-1", 1, "--mechanic N"},
    {"NumberForAWriter", {"add", "bob", "--role", "writer", "--mechanic", "3"}, "long-enough-1", 1,
     "only a mechanic's account"},
    {"NumberOutOfRange", {"add", "dave", "--role", "mechanic", "--mechanic", "0"}, "long-enough-1", 2,
     "--mechanic must be"},
    {"TwiceTheSameName", {"add", "anna", "--role", "admin"}, "long-enough-1", 1, "already an account anna"},
    {"NameWithCapitals", {"add", "Bob", "--role", "writer"}, "long-enough-1", 1, "cannot be an account's name"},
    {"NameWithATab", {"add", "b\tob", "--role", "writer"}, "long-enough-1", 1, "cannot be an account's name"},
    {"ShortPassword", {"add", "bob", "--role", "writer"}, "short", 1, "too short"},
    {"NoPassword", {"add", "bob", "--role", "writer"}, std::nullopt, 1, "no password given"},
    {"ResetOfNoOne", {"reset", "bob"}, "long-enough-1", 1, "no account bob"},
    {"RemoveOfNoOne", {"remove", "bob"}, std::nullopt, 1, "no account bob"},
};
INSTANTIATE_TEST_SUITE_P(Commands, UserCommandRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& param_info) { return param_info.param.name; });

struct DamagedCase {
  std::string name;
  std::string text;
  std::string error_part;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedAccountsTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedAccountsTest, IsRefusedWithTheLineNamed) {
  ScratchDir dir;
  const std::filesystem::path path = dir.path() / "accounts";
  std::ofstream(path) << "# comment\nanna\twriter\t0\t$argon2id$x\n" << GetParam().text;
  AccountFile accounts(path);
  std::string error;
  EXPECT_FALSE(accounts.Load(error));
  EXPECT_NE(error.find("line 3: " + GetParam().error_part), std::string::npos) << error;
  EXPECT_TRUE(accounts.accounts().empty()) << "no account of a damaged file signs in";
}

const DamagedCase kDamaged[] = {
    {"TooFewFields", "bob\twriter\t0\n", "not an account"},
    {"UnknownRole", "bob\tboss\t0\t$argon2id$x\n", "unknown role"},
    {"MechanicWithoutNumber", "bob\tmechanic\t0\t$argon2id$x\n", "only a mechanic's account"},
    {"NumberNotANumber", "bob\tmechanic\tx\t$argon2id$x\n", "the mechanic's number is not a number"},
    {"EmptySecret", "bob\twriter\t0\t\n", "not an account"},
    {"TheSameNameTwice", "anna\tadmin\t0\t$argon2id$y\n", "the account anna twice"},
};
INSTANTIATE_TEST_SUITE_P(Files, DamagedAccountsTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& param_info) { return param_info.param.name; });

// Loading a file that does not exist succeeds, with no accounts.
TEST(AccountsTest, AMissingFileHoldsNoAccounts) {
  ScratchDir dir;
  AccountFile accounts(dir.path() / "none");
  std::string error;
  EXPECT_TRUE(accounts.Load(error)) << error;
  EXPECT_TRUE(accounts.accounts().empty());
}

}  // namespace
}  // namespace tervalo
