/*
 * Sets up a throwaway share world for one test. The folder is a fresh random folder under the SMB
 * mount named by TERVALO_TEST_SMB_MOUNT, else under TMPDIR, else under /tmp. The fixture's
 * constructor points TERVALO_UNC_ROOT, TMPDIR and XDG_CONFIG_HOME into that folder, and its
 * destructor puts the saved values back and deletes the folder. WriteBasicShare and StartEngine
 * are called in that order, since the engine loads the catalog file the share writer leaves in
 * tmp/; InstallIndexes does both after writing the index data file. SecondWorkstationPath maps a
 * folder on the first SMB mount to the same folder on the second.
 */
#include "tests/support/temp_share.h"

#include <sys/statfs.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

#include "engine/business_basic.h"
#include "environment/catalog_config.h"
#include "environment/shared_instances.h"
#include "tools/share_builders/data_file_builder.h"

namespace tervalo::testing {
namespace {

// Declared ahead because SmbFolder uses it before its definition below.
std::string GetEnv(const char* name);

// FUSE's magic number in statfs: smbnetfs mounts are FUSE file systems.
constexpr long kFuseSuperMagic = 0x65735546;

// A test that was meant to run on the SMB mount must never run on a local disk instead: a folder
// that is not on a FUSE file system stops the test.
void RequireSmbMount(const std::filesystem::path& folder, const char* variable) {
  // Zeroed so that f_type is never read uninitialised.
  struct statfs info {};
  // The errno text goes into the message, so a mount that is gone says why, rather than failing
  // later inside the test.
  if (::statfs(folder.c_str(), &info) != 0) {
    throw std::runtime_error(std::string(variable) + ": " + folder.string() + " cannot be reached (" +
                             std::strerror(errno) + "); is the SMB test server started?");
  }
  // Only the file system type is compared; any folder on a FUSE mount passes.
  if (info.f_type != kFuseSuperMagic) {
    throw std::runtime_error(std::string(variable) + ": " + folder.string() +
                             " is not on the smbnetfs mount (a local disk?)");
  }
}

// The smb tests set TERVALO_TEST_SMB_MOUNT to a folder of the mounted SMB share.
std::filesystem::path SmbFolder() {
  const std::string mount = GetEnv("TERVALO_TEST_SMB_MOUNT");
  // An unset or empty variable means the test is not an SMB test, and NewTempFolder falls back to
  // TMPDIR or /tmp.
  if (mount.empty()) return {};
  RequireSmbMount(mount, "TERVALO_TEST_SMB_MOUNT");
  return mount;
}

std::filesystem::path NewTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path smb = SmbFolder();
  const std::filesystem::path parent =
      !smb.empty() ? smb : (tmp != nullptr && *tmp != '\0') ? std::filesystem::path(tmp) : "/tmp";
  // create_directory returns false when the name already exists, so the loop draws new random
  // names until one is free; other errors throw out of the constructor.
  std::random_device random;
  for (;;) {
    auto candidate = parent / ("tervalo-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      // The new folder is checked as well as its parent, so a test never runs on a local disk.
      if (!smb.empty()) RequireSmbMount(candidate, "TERVALO_TEST_SMB_MOUNT");
      return candidate;
    }
  }
}

std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty both come back as an empty string; RestoreEnv relies on this.
  return value == nullptr ? std::string() : value;
}

void RestoreEnv(const char* name, const std::string& value) {
  // An empty saved value means "was unset", so the variable is removed rather than set to an empty
  // string.
  if (value.empty()) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value.c_str(), 1);
  }
}

}  // namespace

std::filesystem::path SecondWorkstationPath(const std::filesystem::path& path) {
  const std::string first = GetEnv("TERVALO_TEST_SMB_MOUNT");
  const std::string second = GetEnv("TERVALO_TEST_SMB_MOUNT_2");
  // Outside the two-mount SMB tests, the one workstation sees the path itself.
  if (first.empty() || second.empty()) return path;
  const std::filesystem::path relative = path.lexically_relative(first);
  // lexically_relative gives an empty path when no relative form exists, and a leading ".." when
  // the path lies outside the first mount. For example, first "/mnt/a" and path
  // "/mnt/a/tervalo-test-5/unc" give "tervalo-test-5/unc", which becomes
  // "/mnt/b/tervalo-test-5/unc" under second "/mnt/b".
  if (relative.empty() || *relative.begin() == "..") {
    throw std::runtime_error(path.string() + " is not under TERVALO_TEST_SMB_MOUNT " + first);
  }
  RequireSmbMount(second, "TERVALO_TEST_SMB_MOUNT_2");
  return std::filesystem::path(second) / relative;
}

// The saved_ members read the variables in the initialiser list, before the body overwrites them
// with setenv.
TempShareTest::TempShareTest()
    : base_(NewTempFolder()),
      unc_root_(base_ / "unc"),
      temp_dir_(base_ / "tmp"),
      share_(unc_root_, "SRV", "CO1"),
      scoped_host_(host_),
      saved_root_(GetEnv("TERVALO_UNC_ROOT")),
      saved_tmpdir_(GetEnv("TMPDIR")),
      saved_config_home_(GetEnv("XDG_CONFIG_HOME")) {
  // Only tmp/ is made here; the config/ and etc/ folders are left unmade.
  std::filesystem::create_directories(temp_dir_);
  host_.user_config_directory = (base_ / "config").string() + "/";
  host_.system_config_directory = (base_ / "etc").string() + "/";
  ::setenv("TERVALO_UNC_ROOT", unc_root_.c_str(), 1);
  ::setenv("TMPDIR", temp_dir_.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (base_ / "config").c_str(), 1);
}

TempShareTest::~TempShareTest() {
  // Shared instances are reset first, while the environment still points at the test folder, and
  // before that folder is removed.
  ResetSharedInstances();
  RestoreEnv("TERVALO_UNC_ROOT", saved_root_);
  RestoreEnv("TMPDIR", saved_tmpdir_);
  RestoreEnv("XDG_CONFIG_HOME", saved_config_home_);
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(base_, ignored);
}

void TempShareTest::WriteBasicShare(const std::vector<std::string>& link_records) {
  share_.CreateShares();
  share_.WriteTerminalMap(host_.computer_name + " 12,A\r\n");
  share_.WriteLinksFile(link_records);
  share::CatalogSettings settings;
  settings.server = "SRV";
  settings.directory = "CO1";
  // The catalog file goes into temp_dir_, the folder TMPDIR names while the test runs.
  share::WriteCatalogIni(temp_dir_, settings);
}

void TempShareTest::StartEngine() {
  LoadCatalogConfig();
  // A failing ASSERT returns only from StartEngine, so a caller that must stop should check
  // HasFatalFailure.
  ASSERT_TRUE(gEngine) << (EngineStartupFailure() ? EngineStartupFailure()->description() : "");
  ASSERT_TRUE(gEngine->HasTables());
}

void TempShareTest::InstallIndexes(const NamedIndexBlocks& indexes) {
  share::DataFileBuilder data(share_, "IDXLK");
  for (const auto& [name, blocks] : indexes) {
    // The last record is the block count minus one, since block 0 is the header: 3 blocks give 2.
    data.Add({name, 'I', 512, static_cast<int32_t>(blocks.size()) - 1});
    for (size_t b = 0; b < blocks.size(); ++b) data.SetBlock(name, static_cast<int32_t>(b), blocks[b]);
  }
  data.Write();
  WriteBasicShare(data.Links());
  StartEngine();
}

}  // namespace tervalo::testing
