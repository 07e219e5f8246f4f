/*
 * Turns the configuration file and the command-line words into a ServerCommandLine. Both sources
 * feed the same Apply, which checks each setting's range and stores it, so a key means the same in
 * either place. ParseServerCommandLine reads every file named by --config before the other
 * options, so that those override it. It returns at the first error, with the action set to kWrong
 * and the reason in `error`. Help, version and the user subcommand end the parse where they
 * appear.
 */
#include "server/server_options.h"

#include <charconv>
#include <fstream>

#include "environment/catalog_config.h"

namespace tervalo {

namespace {

std::string Trim(const std::string& text) {
  // Carriage returns are trimmed too, so files with CRLF line ends read the same.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool Number(const std::string& text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  // The whole text must be a number in range: "8080" passes, while "+8080", "8080x" and "" fail,
  // since from_chars takes no '+' and stops at the first non-digit.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= low && value <= high;
}

// One setting by name, from the configuration file or the command line.
bool Apply(const std::string& key, const std::string& value, ServerCommandLine& c, std::string& error) {
  long n = 0;
  // Settings without a range check take the text as given, even empty, except accounts. "ini" and
  // "unc-root" go to the command line itself, every other setting to its options.
  if (key == "listen") {
    c.options.address = value;
  } else if (key == "port") {
    // The comma expression sets `error` and returns false in one statement.
    if (!Number(value, 0, 65535, n)) return error = "port must be a number from 0 to 65535", false;
    c.options.port = static_cast<int>(n);
  } else if (key == "web") {
    c.options.web_root = value;
  } else if (key == "accounts") {
    if (value.empty()) return error = "accounts must name a file", false;
    c.options.accounts_file = value;
  } else if (key == "session-idle-minutes") {
    if (!Number(value, 1, 10080, n)) return error = "session-idle-minutes must be a number from 1 to 10080", false;
    // The caps are 10080 minutes idle, which is one week, and 720 hours of lifetime, which is 30
    // days.
    c.options.session_idle = std::chrono::minutes(n);
  } else if (key == "session-hours") {
    if (!Number(value, 1, 720, n)) return error = "session-hours must be a number from 1 to 720", false;
    c.options.session_lifetime = std::chrono::hours(n);
  } else if (key == "tls-certificate") {
    c.options.tls_certificate = value;
  } else if (key == "tls-key") {
    c.options.tls_key = value;
  } else if (key == "ini") {
    c.ini = value;
  } else if (key == "unc-root") {
    c.unc_root = value;
  } else if (key == "event-streams") {
    if (!Number(value, 1, 1000, n)) return error = "event-streams must be a number from 1 to 1000", false;
    c.options.event_streams = static_cast<int>(n);
  } else if (key == "workers") {
    if (!Number(value, 1, 256, n)) return error = "workers must be a number from 1 to 256", false;
    c.options.workers = static_cast<int>(n);
  } else if (key == "sheet-program") {
    c.options.sheets.program = value;
  } else if (key == "check-ms") {
    if (!Number(value, 100, 600000, n)) return error = "check-ms must be a number from 100 to 600000", false;
    c.options.check_period = std::chrono::milliseconds(n);
  } else {
    // This is also reached for "config" inside a file, so one configuration file cannot name
    // another.
    error = "unknown setting " + key;
    return false;
  }
  return true;
}

bool IsSetting(const std::string& key) {
  // This must list the same keys as Apply. ParseServerCommandLine checks it before taking a value,
  // so an unknown option is named as such instead of swallowing the next word.
  for (const char* known : {"listen", "port", "web", "ini", "unc-root", "event-streams", "workers", "check-ms", "accounts",
                            "session-idle-minutes", "session-hours", "tls-certificate", "tls-key", "sheet-program"}) {
    if (key == known) return true;
  }
  return false;
}

}  // namespace

bool ApplyConfigLine(const std::string& line, ServerCommandLine& command_line, std::string& error) {
  const std::string text = Trim(line);
  // Only a '#' at the start of a line makes a comment; after a value it is part of the value.
  if (text.empty() || text[0] == '#') return true;
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    error = "not a setting (key = value): " + text;
    return false;
  }
  // The split is at the first '=' only, so "web = /srv/a=b" gives key "web" and value "/srv/a=b".
  return Apply(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)), command_line, error);
}

ServerCommandLine ParseServerCommandLine(const std::vector<std::string>& args) {
  ServerCommandLine c;
  // Returns a copy of everything parsed so far, marked kWrong with the reason.
  const auto wrong = [&c](std::string error) {
    c.action = ServerCommandLine::Action::kWrong;
    c.error = std::move(error);
    return c;
  };
  // The configuration file first: the command line overrides it.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--config") continue;
    if (i + 1 >= args.size()) return wrong("--config needs a file");
    std::ifstream file(args[i + 1]);
    if (!file) return wrong("cannot read the configuration file " + args[i + 1]);
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
      ++number;
      std::string error;
      // Lines count from 1, blank and comment lines included, so the message matches the line an
      // editor shows.
      if (!ApplyConfigLine(line, c, error)) return wrong(args[i + 1] + " line " + std::to_string(number) + ": " + error);
    }
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help and version win over anything after them, but errors in the configuration files or in
    // earlier options are reported first.
    if (arg == "--help" || arg == "-h") {
      c.action = ServerCommandLine::Action::kHelp;
      return c;
    }
    if (arg == "--version") {
      c.action = ServerCommandLine::Action::kVersion;
      return c;
    }
    if (arg == "user") {
      // The options before it (--config, --accounts) say which accounts file.
      c.action = ServerCommandLine::Action::kUser;
      // Words after "user" are left to the user command, and options before it are already
      // applied.
      c.user_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      return c;
    }
    if (arg.rfind("--", 0) != 0) return wrong("unexpected argument " + arg);
    std::string key = arg.substr(2);
    // This is checked before any value is taken, so "--bogus 5" reports the unknown option rather
    // than consuming 5.
    if (const std::string name = key.substr(0, key.find('=')); !IsSetting(name) && name != "config") {
      return wrong("unknown option --" + name);
    }
    std::string value;
    // Both "--port=8080" and "--port 8080" give key "port" and value "8080".
    if (const size_t equals = key.find('='); equals != std::string::npos) {
      value = key.substr(equals + 1);
      key = key.substr(0, equals);
    } else {
      if (i + 1 >= args.size()) return wrong(arg + " needs a value");
      value = args[++i];
    }
    if (key == "config") continue;
    std::string error;
    if (!Apply(key, value, c, error)) return wrong(error);
  }
  // This is checked after both sources are merged, so a certificate from the file and a key from
  // the command line make a pair.
  if (c.options.tls_certificate.empty() != c.options.tls_key.empty()) {
    return wrong("tls-certificate and tls-key go together: give both, or neither");
  }
  return c;
}

std::string ServerUsage() {
  // Adjacent literals join at compile time, and the catalog's own help is appended at run time.
  return "Usage: tervalo-server [OPTION]...\n"
         "       tervalo-server [--config FILE] [--accounts FILE] user add|remove|reset|list ...\n"
         "Serves the schedule board of one company to web browsers: the board, moves saved at once,\n"
         "undo, job cards and live updates when other workstations save.\n"
         "\n"
         "  --config FILE        read settings (key = value, the option names without --) from FILE\n"
         "  --ini FILE           the catalog configuration of the company (default: vltCatalog.ini\n"
         "                       found as the desktop board finds it, see below)\n"
         "  --listen ADDRESS     address to listen on (default 127.0.0.1); any other (0.0.0.0 for\n"
         "                       all) once accounts exist, over TLS only\n"
         "  --port N             port (default 8080; 0 picks a free one and prints it)\n"
         "  --web DIR            the page's files (default: the installed page)\n"
         "  --unc-root DIR       where \\\\SERVER\\SHARE is mounted: DIR/SERVER/SHARE (default: the\n"
         "                       environment's TERVALO_UNC_ROOT, else /mnt)\n"
         "  --event-streams N    pages that may be open at once (default 100)\n"
         "  --workers N          threads for requests besides the pages' streams (default 16)\n"
         "  --check-ms N         how often to look for other workstations' saves (default 1000)\n"
         "  --accounts FILE      the board's accounts (default /var/lib/tervalo/accounts); while it\n"
         "                       holds none, the loopback address is served without sign-in\n"
         "  --session-idle-minutes N  a session unused this long ends (default 120)\n"
         "  --session-hours N    every session ends this long after sign-in (default 12)\n"
         "  --tls-certificate FILE, --tls-key FILE\n"
         "                       serve over TLS with this certificate and key (PEM); beyond the\n"
         "                       loopback address without them, a self-signed pair is made at the\n"
         "                       first start in the accounts file's folder (tls/) and kept\n"
         "  --sheet-program FILE the desktop board program that makes work sheets as PDF (default:\n"
         "                       tervalo beside tervalo-server)\n"
         "  --help               show this help\n"
         "  --version            show the version\n"
         "\n"
         "Exit status: 0 stopped, 1 the company could not be read or the address not used, 2 a wrong\n"
         "command line.\n" +
         CatalogConfigHelp();
}

}  // namespace tervalo
