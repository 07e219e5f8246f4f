// The server's command line and configuration file: each setting, the command line over the file,
// and the mistakes that stop it before it starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "server/server_options.h"

namespace tervalo {
namespace {

using Action = ServerCommandLine::Action;

// One row of the command-line table: the arguments, the action ParseServerCommandLine must choose,
// and a piece of text its error must contain.
struct Case {
  std::string name;
  std::vector<std::string> args;
  Action action;
  std::string error_part;  // for kWrong
};
// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }


class ServerCommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(ServerCommandLineTest, IsReadOrRefused) {
  const Case& c = GetParam();
  const ServerCommandLine line = ParseServerCommandLine(c.args);
  EXPECT_EQ(line.action, c.action) << line.error;
  // For rows whose error_part is empty, find("") returns 0, so this check passes whatever the
  // error says; only kWrong rows constrain the message.
  EXPECT_NE(line.error.find(c.error_part), std::string::npos) << line.error;
}

// "Help" shows --help wins even after a valid --port; "UnknownOptionWithValue" shows the error
// names only the part before '='.
const Case kCases[] = {
    {"Nothing", {}, Action::kRun, ""},
    {"Help", {"--port", "80", "--help"}, Action::kHelp, ""},
    {"Version", {"--version"}, Action::kVersion, ""},
    {"PortTooLarge", {"--port", "65536"}, Action::kWrong, "port must be"},
    {"PortNotANumber", {"--port", "80a"}, Action::kWrong, "port must be"},
    {"NoValue", {"--port"}, Action::kWrong, "--port needs a value"},
    {"UnknownOption", {"--force"}, Action::kWrong, "unknown option --force"},
    {"UnknownOptionWithValue", {"--force=yes"}, Action::kWrong, "unknown option --force"},
    {"NotAnOption", {"serve"}, Action::kWrong, "unexpected argument serve"},
    {"StreamsZero", {"--event-streams", "0"}, Action::kWrong, "event-streams must be"},
    {"CheckTooOften", {"--check-ms=10"}, Action::kWrong, "check-ms must be"},
    {"MissingConfigFile", {"--config", "/nonexistent/server.conf"}, Action::kWrong, "cannot read"},
    {"SessionsNeverEnding", {"--session-hours", "0"}, Action::kWrong, "session-hours must be"},
    {"EmptyAccountsFile", {"--accounts="}, Action::kWrong, "accounts must name a file"},
};
// Each instance is named after Case::name, so the names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Arguments, ServerCommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ServerSettingsTest, TheCommandLineOverridesTheConfigurationFile) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "server-settings-test.conf";
  // The file mixes a comment line, a blank line and a setting padded with spaces, so reading it
  // must skip the first two and trim around keys and values.
  std::ofstream(file) << "# the shop's settings\n"
                         "ini = /etc/tervalo/vltCatalog.ini\n"
                         "  port = 9000  \n"
                         "\n"
                         "unc-root = /srv/shares\n"
                         "event-streams = 40\n"
                         "check-ms = 500\n";
  // --port stands before --config, so the file's port 9000 is read after it and still must not
  // replace it.
  const ServerCommandLine line = ParseServerCommandLine({"--port", "9100", "--config", file.string(), "--workers=4"});
  ASSERT_EQ(line.action, Action::kRun) << line.error;
  EXPECT_EQ(line.options.port, 9100) << "the command line wins, wherever --config stands";
  EXPECT_EQ(line.ini, "/etc/tervalo/vltCatalog.ini");
  EXPECT_EQ(line.unc_root, "/srv/shares");
  EXPECT_EQ(line.options.event_streams, 40);
  EXPECT_EQ(line.options.workers, 4);
  EXPECT_EQ(line.options.check_period, std::chrono::milliseconds(500));
  // Neither the file nor the command line sets address, so this checks the default stays the
  // loopback address.
  EXPECT_EQ(line.options.address, "127.0.0.1");

  std::ofstream(file) << "port = 9000\nlisten\nforce = yes\n";
  const ServerCommandLine wrong = ParseServerCommandLine({"--config", file.string()});
  EXPECT_EQ(wrong.action, Action::kWrong);
  EXPECT_NE(wrong.error.find("line 2: not a setting"), std::string::npos) << wrong.error;
  // Reached only if no ASSERT above returned early; otherwise the file stays in TempDir.
  std::filesystem::remove(file);
}

TEST(ServerSettingsTest, TheUserCommandTakesTheAccountsFileOfTheOptionsBeforeIt) {
  const ServerCommandLine line =
      ParseServerCommandLine({"--accounts", "/srv/tervalo/accounts", "user", "add", "anna", "--role", "writer"});
  ASSERT_EQ(line.action, Action::kUser) << line.error;
  EXPECT_EQ(line.options.accounts_file, "/srv/tervalo/accounts");
  EXPECT_EQ(line.user_args, (std::vector<std::string>{"add", "anna", "--role", "writer"}));
  // Without --accounts the accounts file falls back to this default path.
  EXPECT_EQ(ParseServerCommandLine({}).options.accounts_file, "/var/lib/tervalo/accounts");
}

TEST(ServerUsageTest, NamesWhereTheCatalogConfigurationIsLookedForAndTheVariables) {
  const std::string usage = ServerUsage();
  // The entries that begin with a newline and two spaces must start an indented line of the usage
  // text, not merely appear somewhere in it.
  for (const char* text : {"--ini FILE", "$XDG_CONFIG_HOME/tervalo/", "/etc/tervalo/", "$TMPDIR",
                           "\n  TERVALO_UNC_ROOT ", "\n  XDG_CONFIG_HOME ", "\n  TMPDIR "}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text << " in\n" << usage;
  }
}

}  // namespace
}  // namespace tervalo
