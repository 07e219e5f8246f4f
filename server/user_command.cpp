/*
 * Runs one admin command on the accounts file from the command line. ParseUserArgs turns the words
 * after "user" into a verb, a name and options. RunUserCommand then takes the file lock for every
 * verb except list, and loads the file. Next it lists the accounts, removes one, or gives one a
 * new secret through NewSecret, then saves. Errors go to io.err with exit status 2 for a wrong
 * command line and 1 for anything refused or not written.
 */
#include "server/user_command.h"

#include <charconv>

namespace tervalo {

namespace {

struct UserArgs {
  std::string verb;
  std::string name;
  std::optional<Role> role;
  int mechanic = 0;
};

std::optional<UserArgs> ParseUserArgs(const std::vector<std::string>& args, std::string& error) {
  UserArgs parsed;
  std::vector<std::string> words;
  // Options may stand anywhere among the words and take the next word as their value, and a
  // repeated option keeps its last value. For example, "add bench --role mechanic --mechanic 7"
  // gives verb add, name bench, role mechanic and mechanic 7.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--role" || args[i] == "--mechanic") {
      if (i + 1 >= args.size()) return error = args[i] + " needs a value", std::nullopt;
      const std::string& value = args[++i];
      if (args[i - 1] == "--role") {
        parsed.role = ParseRole(value);
        if (!parsed.role) return error = "unknown role " + value + " (writer, mechanic, screen or admin)", std::nullopt;
      } else {
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed.mechanic);
        // The whole value must be a number from 1 to 65535: "7x", "0" and "70000" are all refused.
        if (ec != std::errc() || end != value.data() + value.size() || parsed.mechanic < 1 || parsed.mechanic > 65535) {
          return error = "--mechanic must be a mechanic's number (1 to 65535)", std::nullopt;
        }
      }
    } else if (args[i].rfind("--", 0) == 0) {
      return error = "unknown option " + args[i], std::nullopt;
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.empty()) return error = "say what to do: add, remove, reset or list", std::nullopt;
  parsed.verb = words[0];
  const bool named = parsed.verb == "add" || parsed.verb == "remove" || parsed.verb == "reset";
  if (!named && parsed.verb != "list") return error = "unknown user command " + parsed.verb, std::nullopt;
  // add, remove and reset take exactly one name; list takes none.
  if (words.size() != (named ? 2u : 1u)) {
    return error = named ? "user " + parsed.verb + " needs one account name" : "user list takes no name", std::nullopt;
  }
  if (named) parsed.name = words[1];
  if (parsed.verb == "add" && !parsed.role) return error = "user add needs --role writer|mechanic|screen|admin", std::nullopt;
  if (parsed.verb != "add" && (parsed.role || parsed.mechanic != 0)) {
    return error = "--role and --mechanic go with user add only", std::nullopt;
  }
  return parsed;
}

// A new secret for an account of this role: a password asked for, or a screen's token, which is
// printed once and not kept anywhere but as its hash.
std::optional<std::string> NewSecret(Role role, const std::string& name, HashCost cost, const UserCommandIo& io) {
  // The password starts empty so that a screen, which is asked nothing, goes on to MakeSecret; any
  // other role must get a password from read_password.
  std::optional<std::string> password = std::string();
  if (role != Role::kScreen) password = io.read_password("Password for " + name + ": ");
  if (!password) {
    io.err << "tervalo-server: no password given for " << name << "\n";
    return std::nullopt;
  }
  std::string token;
  std::string error;
  auto secret = MakeSecret(role, *password, cost, token, error);
  if (!secret) {
    io.err << "tervalo-server: " << error << "\n";
    return std::nullopt;
  }
  // Only a screen's token is printed, and only here; the file keeps only what MakeSecret returned.
  if (role == Role::kScreen) {
    io.out << "The screen " << name << " signs in with this token (shown only now; keep it as a secret):\n"
           << token << "\n"
           << "Open the board on the screen at https://SERVER:PORT/signin.html#screen=" << token << "\n";
  }
  return secret;
}

int ListAccounts(const AccountFile& file, std::ostream& out) {
  for (const Account& account : file.accounts()) {
    out << account.name << "\t" << RoleName(account.role);
    if (account.role == Role::kMechanic) out << " " << account.mechanic;
    out << "\n";
  }
  if (file.accounts().empty()) out << "No accounts: the server serves only this machine, without sign-in.\n";
  return 0;
}

}  // namespace

int RunUserCommand(const std::vector<std::string>& args, const std::filesystem::path& accounts_file, HashCost cost,
                   const UserCommandIo& io) {
  std::string error;
  const auto parsed = ParseUserArgs(args, error);
  if (!parsed) {
    io.err << "tervalo-server: " << error << "\n\n" << UserCommandUsage();
    return 2;
  }
  AccountFile file(accounts_file);
  // The lock sits in an optional so that it is held until the function returns, covering the load,
  // the change and the save; list reads without it.
  std::optional<AccountFileLock> lock;
  if (parsed->verb != "list") {
    // The folder of a first account may not be there yet: the lock file lies beside the accounts.
    if (std::error_code ignored; !std::filesystem::exists(accounts_file.parent_path(), ignored)) {
      std::filesystem::create_directories(accounts_file.parent_path(), ignored);
    }
    // If the lock is held elsewhere, the command stops with kBusy instead of waiting.
    lock.emplace(accounts_file);
    if (!lock->held()) {
      io.err << "tervalo-server: " << AccountFileLock::kBusy << "\n";
      return 1;
    }
  }
  if (!file.Load(error)) {
    io.err << "tervalo-server: " << error << "\n";
    return 1;
  }
  if (parsed->verb == "list") return ListAccounts(file, io.out);

  bool ok = true;
  if (parsed->verb == "remove") {
    ok = file.Remove(parsed->name, error);
  } else {
    const Account* existing = file.Find(parsed->name);
    if (parsed->verb == "reset" && existing == nullptr) {
      io.err << "tervalo-server: there is no account " << parsed->name << "\n";
      return 1;
    }
    if (parsed->verb == "add") {
      // Checked before a password is asked for.
      Account account{parsed->name, *parsed->role, parsed->mechanic, "-"};
      // The add is first tried on a copy with a placeholder secret, so a name the file refuses is
      // reported before any password is asked for or token printed.
      AccountFile probe = file;
      if (!probe.Add(account, error)) {
        io.err << "tervalo-server: " << error << "\n";
        return 1;
      }
    }
    // reset keeps the account's current role, so a screen gets a new token and every other role a
    // new password.
    const Role role = existing != nullptr ? existing->role : *parsed->role;
    auto secret = NewSecret(role, parsed->name, cost, io);
    if (!secret) return 1;
    ok = parsed->verb == "add" ? file.Add({parsed->name, role, parsed->mechanic, *secret}, error)
                               : file.SetSecret(parsed->name, *secret, error);
  }
  // The file is saved only when the change succeeded; either failure prints the reason and returns
  // 1.
  if (!ok || !file.Save(error)) {
    io.err << "tervalo-server: " << error << "\n";
    return 1;
  }
  io.out << "Account " << parsed->name << ": "
         << (parsed->verb == "add" ? "added" : parsed->verb == "remove" ? "removed" : "new secret set")
         << ". A running server takes it at the next sign-in; its sessions end when removed or reset.\n";
  return 0;
}

std::string UserCommandUsage() {
  return "Usage: tervalo-server [--config FILE] [--accounts FILE] user COMMAND\n"
         "Keeps the accounts of the browser board (see tervalo-server(8)).\n"
         "\n"
         "  user add NAME --role writer|admin       asks for the password\n"
         "  user add NAME --role mechanic --mechanic N   a mechanic's account, for his own list\n"
         "  user add NAME --role screen             prints the shop-floor screen's token\n"
         "  user reset NAME                         a new password (a new token for a screen)\n"
         "  user remove NAME\n"
         "  user list\n"
         "\n"
         "The password is asked for without echo on a terminal, else read as one line of the\n"
         "standard input: printf '%s\\n' \"$PASSWORD\" | tervalo-server user add anna --role writer\n";
}

}  // namespace tervalo
