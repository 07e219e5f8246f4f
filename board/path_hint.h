#pragma once
// What a message about an unreachable place on the server adds for the person at the
// workstation: where on this machine the program looked for it, and how that place is chosen.

#include <string>
#include <string_view>

namespace tervalo {

class Host;
struct CatalogConfigSearch;

// For a text that names a UNC path (\\SERVER\SHARE\...): a paragraph that names the local path
// the host maps it to and says that TERVALO_UNC_ROOT is the folder the server's shares are
// mounted under. Empty when the text names no UNC path or the host uses UNC paths as they are.
std::string LocalPathHint(Host& host, std::string_view text);

// The catalog configuration that start-up reads was not found: the system's own message with
// every place looked at, and how to put one in place or name another.
std::string MissingConfigurationMessage(const CatalogConfigSearch& search);

}  // namespace tervalo
