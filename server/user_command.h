#pragma once
// `tervalo-server user add|remove|reset|list`: the admin's command for the board's accounts,
// run on the server's machine. Passwords are read through a callback (a prompt without echo on a
// terminal, else a line of the standard input), never from the command line, where every user of
// the machine could read them in the process list.

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server/accounts.h"

namespace tervalo {

struct UserCommandIo {
  // Asks for a password with this prompt; nothing when none was given.
  std::function<std::optional<std::string>(const std::string& prompt)> read_password;
  std::ostream& out;
  std::ostream& err;
};

// Runs one user command on the accounts file; the exit status (0 done, 1 refused or the file
// could not be written, 2 a wrong command line). `args` are the words after "user".
int RunUserCommand(const std::vector<std::string>& args, const std::filesystem::path& accounts_file,
                   HashCost cost, const UserCommandIo& io);

std::string UserCommandUsage();

}  // namespace tervalo
