#pragma once
// The server's command line and its configuration file (/etc/tervalo/server.conf): where it
// listens, where the page's files are, which catalog configuration names the company's share.

#include <string>
#include <vector>

#include "server/http_server.h"

namespace tervalo {

struct ServerCommandLine {
  enum class Action { kRun, kHelp, kVersion, kWrong, kUser };
  Action action = Action::kRun;
  ServerOptions options;
  std::string ini;     // the catalog configuration; empty: the workstation's own
  std::string unc_root;  // where \\SERVER\SHARE is mounted (TERVALO_UNC_ROOT); empty: as the environment says
  std::string error;   // for kWrong
  std::vector<std::string> user_args;  // for kUser: the words after "user"
};

// Reads the configuration file named by --config (when given) and then the other options, which
// take precedence. `args` excludes the program's name.
ServerCommandLine ParseServerCommandLine(const std::vector<std::string>& args);

// Applies one "key = value" line of the configuration file; false with the reason when the line is
// wrong. Blank lines and lines starting with '#' are nothing.
bool ApplyConfigLine(const std::string& line, ServerCommandLine& command_line, std::string& error);

std::string ServerUsage();

}  // namespace tervalo
