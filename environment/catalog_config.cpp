// Reading the catalog configuration and building the one data engine.

#include "environment/catalog_config.h"

#include <cmath>
#include <limits>

#include "base/basic_text.h"
#include "engine/business_basic.h"
#include "engine/system.h"
#include "environment/shared_instances.h"
#include "host/host.h"

namespace tervalo {
namespace {

// The configured customer number as a 32-bit integer: blanks around it allowed, a fraction
// rounded half to even; anything else is error 13, a value out of range error 6.
int32_t ToLong(const std::string& text) {
  // Example: " 12.5 " trims to "12.5", stod uses all 4 characters, and nearbyint under the default
  // rounding mode gives 12. "12x" parses 2 of its 3 characters and is error 13.
  const std::string_view trimmed = TrimBlanks(text);
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(std::string(trimmed), &used);
  } catch (const std::out_of_range&) {
    // stod reports a value outside the range of a double as out_of_range; it is error 6, like an
    // int32 overflow.
    throw EngineError(kErrOverflow, "LoadCatalogConfig", kOverflowText);
  } catch (const std::exception&) {
    // invalid_argument (no number at the start) leaves used at 0, so the check below turns it into
    // error 13.
    used = 0;
  }
  // The size check rejects trailing characters. isfinite rejects the "inf" and "nan" that stod
  // accepts.
  if (used == 0 || used != trimmed.size() || !std::isfinite(value)) {
    throw EngineError(kErrTypeMismatch, "LoadCatalogConfig", "Type mismatch");
  }
  const double rounded = std::nearbyint(value);
  // The comparison is made on doubles: 2147483647.4 rounds to 2147483647 and passes, while
  // 2147483648 fails.
  if (rounded > std::numeric_limits<int32_t>::max() || rounded < std::numeric_limits<int32_t>::min()) {
    throw EngineError(kErrOverflow, "LoadCatalogConfig", kOverflowText);
  }
  return static_cast<int32_t>(rounded);
}

// Set only when the engine constructor throws; cleared by every ResetConfiguration.
std::optional<EngineError> g_startup_failure;

// No engine and an empty configuration, as before any start-up.
void ResetConfiguration() {
  // New objects replace the old ones, so no value from an earlier load survives into a failed or
  // partial one.
  gEngine.reset();
  g_startup_failure.reset();
  gEpcInfo = std::make_unique<cEpcInfo>();
  gSystem = std::make_unique<cSystem>();
}

// A folder searched when no file is named, in the order searched.
struct SearchedFolder {
  // A pointer to a Host member, so each table row names the host call that gives its folder;
  // FindCatalogConfig calls it on the host it is given.
  std::string (Host::*folder)();  // the host's folder, with its final separator
  const char* below;              // the program's own folder in it, if any
  const char* what;
};

// The row order is the search order. CatalogConfigHelp numbers these rows from 2, after --ini.
constexpr SearchedFolder kSearchedFolders[] = {
    {&Host::UserConfigDirectory, "tervalo/",
     "the user's own: $XDG_CONFIG_HOME/tervalo/, else ~/.config/tervalo/"},
    {&Host::SystemConfigDirectory, "tervalo/", "every user's of this workstation: /etc/tervalo/"},
    {&Host::TempDirectory, "",
     "the temporary directory: $TMPDIR, else /tmp/, where the workstation software writes it"},
};

constexpr const char* kNamedFileWhat = "named with --ini; no other place is looked at";

}  // namespace

CatalogConfigSearch FindCatalogConfig(Host& host, const std::string& explicit_file) {
  CatalogConfigSearch search;
  if (!explicit_file.empty()) {
    search.places.push_back({explicit_file, kNamedFileWhat});
  } else {
    for (const SearchedFolder& folder : kSearchedFolders) {
      const std::string directory = (host.*folder.folder)();
      // A folder the host lacks, such as a user without a configuration folder, is left out of
      // both the search and the missing-file message.
      if (directory.empty()) continue;
      search.places.push_back({GetLongPathForm(directory) + folder.below + kCatalogFileName, folder.what});
    }
  }
  // Only existence is checked, and the first hit wins, so a file in a later place is ignored when
  // an earlier one exists.
  for (const CatalogConfigPlace& place : search.places) {
    if (host.FileExists(place.path)) {
      search.found = place.path;
      break;
    }
  }
  return search;
}

std::string MissingCatalogConfigMessage(const CatalogConfigSearch& search) {
  // With a single place (the --ini file), the message names its full path. Otherwise it names only
  // the file name, because the list of places follows.
  const std::string file = search.places.size() == 1 ? search.places[0].path : kCatalogFileName;
  std::string text = "You are missing file: " + file + "    Are you running Veltrane Workstation?" +
                     "\n\nLooked for it at these places, in this order:";
  for (const CatalogConfigPlace& place : search.places) text += "\n  " + place.path + "  (" + place.what + ")";
  return text;
}

std::string CatalogConfigHelp() {
  std::string text = std::string("\nThe catalog configuration (") + kCatalogFileName +
                     ") is read from the first of these places\nthat holds it:\n"
                     "  1. --ini PATH: that file, and no other place is looked at\n";
  int number = 1;
  for (const SearchedFolder& folder : kSearchedFolders) {
    text += "  " + std::to_string(++number) + ". " + folder.what + "\n";
  }
  return text +
         "\nEnvironment:\n"
         "  TERVALO_UNC_ROOT  the folder the server's shares are mounted under: \\\\SERVER\\SHARE\\...\n"
         "                    is looked for at $TERVALO_UNC_ROOT/SERVER/SHARE/... (default /mnt)\n"
         "  XDG_CONFIG_HOME   the user's configuration folder (default ~/.config)\n"
         "  TMPDIR            the temporary directory (default /tmp)\n";
}

const std::optional<EngineError>& EngineStartupFailure() { return g_startup_failure; }

std::string GetTempDirectory() { return CurrentHost().TempDirectory(); }

std::string GetLongPathForm(const std::string& path) { return path; }

void LoadCatalogConfig(const std::string& explicit_file) {
  const CatalogConfigSearch search = FindCatalogConfig(CurrentHost(), explicit_file);
  if (search.found.empty()) {
    ResetConfiguration();
    CurrentHost().ShowMessage({MissingCatalogConfigMessage(search), "EpcError", MessageIcon::kNone});
    return;
  }
  LoadCatalogConfigFrom(search.found);
}

void LoadCatalogConfigFrom(const std::string& path) {
  // Resetting first means every early return below leaves no engine and an empty configuration.
  ResetConfiguration();
  Host& host = CurrentHost();

  // Checked again because LoadCatalogConfigFrom may be called directly with any path.
  if (!host.FileExists(path)) {
    host.ShowMessage({"You are missing file: " + path + "    Are you running Veltrane Workstation?",
                      "EpcError", MessageIcon::kNone});
    return;
  }
  const HostResult<std::vector<std::string>> read = host.ReadTextLines(path);
  if (!read.ok()) {
    host.ShowMessage({"The catalog configuration cannot be read: " + read.status().Message(), "EpcError",
                      MessageIcon::kNone});
    return;
  }
  const std::vector<std::string>& lines = *read;
  auto value = [&](const char* key) { return ProfileString(lines, kCatalogSection, key); };

  cEpcInfo& info = *gEpcInfo;
  info.Server = value("Server");
  info.DataShare = value("DataShare");
  // Example: Server "SRV" and CatalogShare "CAT" give "\\SRV\CAT\".
  info.CatalogShare = "\\\\" + info.Server + "\\" + value("CatalogShare") + "\\";
  info.Directory = value("Directory");
  info.TerminalID = value("TerminalID");
  // A missing or empty CustomerNumber keeps 0. A bad one throws out of this function after the
  // info fields above are set, but before gSystem gets its values and before any engine is built.
  if (const std::string number = value("CustomerNumber"); !number.empty()) {
    info.CustomerNumber = ToLong(number);
  }

  gSystem->mUNCDrive = info.Server;
  gSystem->mDirectory = info.Directory;
  gSystem->xtermid = info.TerminalID;

  try {
    gEngine = std::make_unique<cBusinessBasic>(*gSystem, host);
  } catch (const EngineError& failure) {
    // No engine; the board reads the configuration whether or not one was built and reports
    // the reason when it needs the engine.
    gEngine.reset();
    // The failure is kept for EngineStartupFailure, while the configuration read above stays in
    // place.
    g_startup_failure = failure;
  }
}

}  // namespace tervalo
