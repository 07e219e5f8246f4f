#pragma once
// The workstation's catalog configuration ("vltCatalog.ini"), where it is looked for, and the
// start-up routine that reads it and builds the data engine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/engine_error.h"

namespace tervalo {

class Host;

class cEpcInfo {
 public:
  std::string Server;
  std::string DataShare;
  std::string CatalogShare;  // "\\" Server "\" share "\"
  std::string Directory;
  std::string TerminalID;
  int32_t CustomerNumber = 0;
};

inline constexpr const char* kCatalogFileName = "vltCatalog.ini";
inline constexpr const char* kCatalogSection = "Quorvexa";

// One place the catalog configuration is looked for.
struct CatalogConfigPlace {
  std::string path;  // the file
  std::string what;  // how that place is chosen, for the user
};

// Where the catalog configuration was looked for, in order, and the first file that exists.
struct CatalogConfigSearch {
  std::vector<CatalogConfigPlace> places;
  std::string found;  // empty: none of the places holds the file
};

// The one rule for where the configuration comes from. A file named explicitly (--ini, or the
// server's ini setting) is the only place looked at: an admin who names a file means that one.
// Otherwise, in this order: the user's configuration folder (XDG_CONFIG_HOME/tervalo/, else
// ~/.config/tervalo/), the machine's (/etc/tervalo/), then the temporary directory, where the
// workstation software writes it and older set-ups keep it. The most particular place wins; the
// temporary directory comes last because most systems empty it at boot and, being shared by
// every user, it is the one place another user could put a file. A folder the host does not have
// is left out.
CatalogConfigSearch FindCatalogConfig(Host& host, const std::string& explicit_file = "");

// The system's message for a configuration not found: the file, then every place looked at.
std::string MissingCatalogConfigMessage(const CatalogConfigSearch& search);

// For --help: the places searched, in order, and the environment variables that choose them
// and the shares' mount folder.
std::string CatalogConfigHelp();

// Creates gEpcInfo and gSystem, reads the configuration (found by FindCatalogConfig) into them
// and constructs gEngine. A file not found shows the "EpcError" message naming every place
// looked at and leaves everything empty; an engine that fails to start leaves gEngine unset. A
// CustomerNumber that is not a number raises error 13.
void LoadCatalogConfig(const std::string& explicit_file = "");
// The same start-up from the configuration file at `path`. A file that is missing or cannot be
// read shows the "EpcError" message with the reason and leaves everything empty.
void LoadCatalogConfigFrom(const std::string& path);

// Why the last LoadCatalogConfig built no engine, when its start-up failed with an error.
const std::optional<EngineError>& EngineStartupFailure();

// The temporary directory with its final separator; empty when there is none.
std::string GetTempDirectory();
// The path with every component in its long form (the machine's names are already long).
std::string GetLongPathForm(const std::string& path);

}  // namespace tervalo
