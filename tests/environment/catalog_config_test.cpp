/*
 * Tests that find and read vltCatalog.ini: which places are searched and in what order, the
 * message shown when the file is missing or cannot be read, and how its keys land in gEpcInfo and
 * are handed on to gSystem. The TempShareTest fixture supplies a test host whose shown messages
 * collect in host_.messages, with its configuration folders under base_ and its temporary
 * directory at temp_dir_. LoadCatalogConfig builds gEngine only after a file has been read and its
 * values parsed. A missing file or a bad number leaves gEngine unset.
 */
#include "environment/catalog_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/business_basic.h"
#include "engine/system.h"
#include "environment/shared_instances.h"
#include "host/host.h"
#include "tests/support/temp_share.h"

namespace tervalo {
namespace {

class CatalogConfigTest : public testing::TempShareTest {
 protected:
  // The temporary directory is the last of the three places searched, so a file written here is
  // read only when no earlier place holds one.
  void WriteIni(const std::string& text) { share::WriteBinaryFile(temp_dir_ / "vltCatalog.ini", text); }
};

TEST_F(CatalogConfigTest, NoFileShowsTheEpcErrorWithEveryPlaceLookedAtAndBuildsNothing) {
  LoadCatalogConfig();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].title, "EpcError");
  EXPECT_EQ(host_.messages[0].text,
            "You are missing file: vltCatalog.ini    Are you running Veltrane Workstation?\n\n"
            "Looked for it at these places, in this order:\n"
            "  " + base_.string() + "/config/tervalo/vltCatalog.ini  "
            "(the user's own: $XDG_CONFIG_HOME/tervalo/, else ~/.config/tervalo/)\n"
            "  " + base_.string() + "/etc/tervalo/vltCatalog.ini  (every user's of this workstation: /etc/tervalo/)\n"
            "  " + temp_dir_.string() + "/vltCatalog.ini  "
            "(the temporary directory: $TMPDIR, else /tmp/, where the workstation software writes it)");
  // No engine is built, though gEpcInfo and gSystem exist with empty values.
  EXPECT_FALSE(gEngine);
  ASSERT_TRUE(gEpcInfo && gSystem);
  EXPECT_EQ(gEpcInfo->Server, "");
  EXPECT_EQ(gSystem->mUNCDrive, "");
}

// Each place holds a configuration of its own, told apart by its Directory; the first place in
// the order that holds one is read, and a file named explicitly is the only place looked at.
TEST_F(CatalogConfigTest, TheFirstPlaceInTheOrderThatHoldsTheFileIsRead) {
  // Place indexes both files and directories; kNone marks a case where nothing is read.
  enum Place { kNamed, kUser, kSystem, kTemp, kNone };
  const std::filesystem::path files[] = {base_ / "shop2" / "named.ini", base_ / "config" / "tervalo" / "vltCatalog.ini",
                                         base_ / "etc" / "tervalo" / "vltCatalog.ini", temp_dir_ / "vltCatalog.ini"};
  const char* directories[] = {"NAMED", "USER", "SYSTEM", "TEMP"};
  struct Case {
    std::vector<Place> holding;
    bool named;  // --ini names files[kNamed]
    Place read;
  };
  const Case cases[] = {
      {{kTemp}, false, kTemp},
      {{kSystem}, false, kSystem},
      {{kUser}, false, kUser},
      {{kSystem, kTemp}, false, kSystem},
      {{kUser, kTemp}, false, kUser},
      {{kUser, kSystem, kTemp}, false, kUser},
      {{kNamed, kUser, kSystem, kTemp}, true, kNamed},
      {{kUser, kSystem, kTemp}, true, kNone},
  };
  for (const Case& c : cases) {
    std::string name;
    // The holding places and the --ini choice name each case in failure messages.
    for (Place p : c.holding) name += std::string(directories[p]) + " ";
    name += c.named ? "with --ini" : "without --ini";
    // Every file is removed first so that no case sees one left by an earlier case.
    for (const auto& file : files) std::filesystem::remove(file);
    for (Place p : c.holding) {
      std::filesystem::create_directories(files[p].parent_path());
      // A distinct Directory per place shows afterwards which file was read.
      share::WriteBinaryFile(files[p], std::string("[Quorvexa]\nDirectory=") + directories[p] + "\n");
    }
    const std::string named = c.named ? files[kNamed].string() : "";
    const CatalogConfigSearch search = FindCatalogConfig(host_, named);
    EXPECT_EQ(search.found, c.read == kNone ? "" : files[c.read].string()) << name;
    // With --ini only the named file is a place; otherwise the user's, the system's and the
    // temporary one.
    EXPECT_EQ(search.places.size(), c.named ? 1u : 3u) << name;

    // Cleared so the missing-file check below counts only this load's messages.
    host_.messages.clear();
    LoadCatalogConfig(named);
    EXPECT_EQ(gEpcInfo->Directory, c.read == kNone ? "" : directories[c.read]) << name;
    // In the last case the named file is absent while the other three exist; the message names
    // only it.
    if (c.read == kNone) {
      ASSERT_EQ(host_.messages.size(), 1u) << name;
      EXPECT_EQ(host_.messages[0].text,
                "You are missing file: " + named + "    Are you running Veltrane Workstation?\n\n"
                "Looked for it at these places, in this order:\n"
                "  " + named + "  (named with --ini; no other place is looked at)") << name;
    }
  }
}

// A folder the workstation does not have (no HOME, no temporary directory) is not looked at.
TEST_F(CatalogConfigTest, AFolderTheHostDoesNotHaveIsLeftOut) {
  // With no user configuration folder, only the system and temporary places remain, still in that
  // order.
  host_.user_config_directory.clear();
  const CatalogConfigSearch search = FindCatalogConfig(host_);
  ASSERT_EQ(search.places.size(), 2u);
  EXPECT_EQ(search.places[0].path, base_.string() + "/etc/tervalo/vltCatalog.ini");
  EXPECT_EQ(search.places[1].path, temp_dir_.string() + "/vltCatalog.ini");
}

TEST_F(CatalogConfigTest, AFileThatCannotBeReadIsToldWithTheReason) {
  // Longer than any text file the program reads: the host refuses it unread.
  WriteIni("[Quorvexa]\nServer=SRV\n" + std::string(kMaxTextFileBytes, ';'));
  LoadCatalogConfig();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].title, "EpcError");
  EXPECT_EQ(host_.messages[0].text, "The catalog configuration cannot be read: " + temp_dir_.string() +
                                        "/vltCatalog.ini: File too large");
  EXPECT_FALSE(gEngine);
  EXPECT_EQ(gEpcInfo->Server, "");
}

TEST(CatalogConfigHelpTest, NamesThePlacesInOrderAndTheEnvironmentVariables) {
  const std::string help = CatalogConfigHelp();
  size_t at = 0;
  for (const char* place : {"--ini PATH", "$XDG_CONFIG_HOME/tervalo/", "/etc/tervalo/", "$TMPDIR"}) {
    const size_t found = help.find(place, at);
    ASSERT_NE(found, std::string::npos) << place << " after position " << at << " in\n" << help;
    // Each place must be found at or after the previous one, which checks their order.
    at = found;
  }
  for (const char* variable : {"TERVALO_UNC_ROOT", "XDG_CONFIG_HOME ", "TMPDIR "}) {
    // Each variable must start an indented line; the trailing space keeps a longer name from
    // matching.
    EXPECT_NE(help.find(std::string("\n  ") + variable), std::string::npos) << variable << " in\n" << help;
  }
}

TEST_F(CatalogConfigTest, ReadsEveryKeyAndHandsServerDirectoryAndTerminalOn) {
  WriteBasicShare();
  // This file replaces the one WriteBasicShare wrote; the spaces around 4471 are ignored when it
  // is parsed.
  WriteIni("[Quorvexa]\nServer=SRV\nDataShare=DATA\nCatalogShare=CAT\nDirectory=CO1\n"
           "TerminalID=T9\nCustomerNumber= 4471 \n");
  StartEngine();
  EXPECT_EQ(gEpcInfo->Server, "SRV");
  EXPECT_EQ(gEpcInfo->DataShare, "DATA");
  EXPECT_EQ(gEpcInfo->CatalogShare, "\\\\SRV\\CAT\\");
  EXPECT_EQ(gEpcInfo->Directory, "CO1");
  EXPECT_EQ(gEpcInfo->TerminalID, "T9");
  EXPECT_EQ(gEpcInfo->CustomerNumber, 4471);
  EXPECT_EQ(gSystem->mUNCDrive, "SRV");
  EXPECT_EQ(gSystem->mDirectory, "CO1");
  EXPECT_EQ(gSystem->xtermid, "T9");
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(CatalogConfigTest, MissingKeysAreEmptyAndLongValuesAreCut) {
  WriteBasicShare();
  WriteIni("[Quorvexa]\r\nServer=SRV\r\nDirectory=CO1\r\nTerminalID=" + std::string(150, '7') + "\r\n");
  StartEngine();
  EXPECT_EQ(gEpcInfo->DataShare, "");
  // With no CatalogShare key the share name between the backslashes is empty; CRLF line ends read
  // the same as LF.
  EXPECT_EQ(gEpcInfo->CatalogShare, "\\\\SRV\\\\");
  EXPECT_EQ(gEpcInfo->CustomerNumber, 0);
  EXPECT_EQ(gEpcInfo->TerminalID, std::string(99, '7'));
}

TEST_F(CatalogConfigTest, AReadOnlyFileIsFoundAndRead) {
  WriteBasicShare();
  // The file WriteBasicShare wrote, made readable by its owner only; reading it needs no more.
  std::filesystem::permissions(temp_dir_ / "vltCatalog.ini", std::filesystem::perms::owner_read);
  StartEngine();
  EXPECT_EQ(gEpcInfo->Server, "SRV");
}

TEST_F(CatalogConfigTest, ACustomerNumberThatIsNotANumberStopsBeforeTheEngine) {
  WriteBasicShare();
  WriteIni("[Quorvexa]\nServer=SRV\nDirectory=CO1\nCustomerNumber=12ab\n");
  try {
    LoadCatalogConfig();
    FAIL() << "expected a type mismatch";
  } catch (const EngineError& e) {
    // Error 13 is raised from LoadCatalogConfig itself; the values read before the bad number
    // remain in gEpcInfo.
    EXPECT_EQ(e.number(), 13);
  }
  EXPECT_EQ(gEpcInfo->Server, "SRV");
  EXPECT_EQ(gSystem->mUNCDrive, "") << "server and directory are not handed on";
  EXPECT_FALSE(gEngine);
}

TEST_F(CatalogConfigTest, WithoutServerTheShareCheckFails) {
  WriteBasicShare();
  WriteIni("[Quorvexa]\nDirectory=CO1\n");
  LoadCatalogConfig();
  ASSERT_TRUE(gEngine);
  // Without a Server the engine is still built, but its share check finds no tables.
  EXPECT_FALSE(gEngine->HasTables());
}

}  // namespace
}  // namespace tervalo
