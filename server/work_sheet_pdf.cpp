/*
 * Makes a mechanic's work sheet as a PDF by running a configured external program. Make checks the
 * setup and the column count, and lets one sheet be made at a time through busy_. It turns any
 * exception into a 500. Run makes a scratch folder and starts the program with its output in a log
 * there and no display. It waits up to a timeout, then reads the PDF back only after the exit
 * status, the size and the first bytes check out. The folder is removed when Run returns.
 */
#include "server/work_sheet_pdf.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace tervalo {
namespace {

// A folder of its own for one sheet, removed with everything in it when the sheet is made.
class ScratchFolder {
 public:
  // mkdtemp replaces XXXXXX with a unique name and makes a folder only its owner can open, so
  // sheets made one after another never share files.
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tervalo-sheet-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder in " +
                               std::filesystem::temp_directory_path().string() + ": " + std::strerror(errno));
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // Errors are ignored so the destructor never throws; it runs on every way out of Run,
    // exceptions included.
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The server's environment for the program, without a display: it draws the sheet offscreen.
std::vector<std::string> ProgramEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An entry without '=' is taken whole as its name.
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") env.push_back(entry);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  // The pointers point into the strings of texts, which must stay alive and unchanged while the
  // pointers are used; posix_spawn needs the closing null.
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `argv` with its output in `log` and no other descriptor of the server (its sockets stay
// its own); the process id, or -1 with the reason in `error`.
pid_t Start(std::vector<std::string> argv, const std::filesystem::path& log, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Standard error becomes a copy of standard output, so both streams land in the one log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Every descriptor from 3 up is closed in the child, keeping the server's sockets and files out
  // of the program.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<std::string> env = ProgramEnvironment();
  auto args = Pointers(argv);
  auto envp = Pointers(env);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the program must be given as a path. It returns the error
  // number itself rather than setting errno.
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(failed);
    return -1;
  }
  return pid;
}

// Waits for the process; its wait status, or nothing (the process killed) when it takes longer
// than `timeout`.
std::optional<int> WaitFor(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    // Past the deadline the child gets SIGKILL, which it cannot catch, and the blocking waitpid
    // reaps it.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

// What the program said, as one line for the page (its messages begin "tervalo: ").
std::string Said(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Only what follows the first "tervalo: " (9 characters) is kept, up to the first line end and
  // at most 300 characters.
  const size_t own = text.find("tervalo: ");
  if (own != std::string::npos) text = text.substr(own + 9);
  text = text.substr(0, text.find('\n'));
  return text.size() > 300 ? text.substr(0, 300) + "..." : text;
}

MadeSheet Failed(int status, std::string error) { return {status, "", std::move(error)}; }

}  // namespace

MadeSheet WorkSheetMaker::Make(int mechanic_number, int columns) {
  if (program_.program.empty()) return Failed(503, "This server is not set up to make work sheets (sheet-program).");
  if (columns != 40 && columns != 80) return Failed(400, "A work sheet has 40 or 80 columns.");
  // A request waits up to program_.wait for busy_ before being turned away with 503.
  std::unique_lock lock(busy_, std::defer_lock);
  if (!lock.try_lock_for(program_.wait)) {
    return Failed(503, "Other work sheets are being made; try again in a moment.");
  }
  try {
    return Run(mechanic_number, columns);
  } catch (const std::exception& e) {
    return Failed(500, std::string("The work sheet could not be made: ") + e.what());
  }
}

MadeSheet WorkSheetMaker::Run(int mechanic_number, int columns) {
  const ScratchFolder folder;
  const std::filesystem::path pdf = folder.path() / "sheet.pdf";
  const std::filesystem::path log = folder.path() / "said.txt";
  std::vector<std::string> argv{program_.program};
  if (!program_.ini.empty()) argv.insert(argv.end(), {"--ini", program_.ini});
  argv.insert(argv.end(), {"--print", std::to_string(mechanic_number), "--columns", std::to_string(columns), "--pdf",
                           pdf.string()});
  std::string error;
  const pid_t pid = Start(argv, log, error);
  if (pid < 0) return Failed(500, "The work sheet could not be made: " + error);
  const std::optional<int> status = WaitFor(pid, program_.timeout);
  if (!status) {
    return Failed(504, "The work sheet took longer than " + std::to_string(program_.timeout.count()) +
                           " s and was given up.");
  }
  // A crash or a non-zero exit is reported with the first line the program wrote, if there is one.
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    const std::string said = Said(log);
    return Failed(500, "The work sheet could not be made" + (said.empty() ? "." : ": " + said));
  }
  std::error_code size_error;
  const auto size = std::filesystem::file_size(pdf, size_error);
  if (size_error) return Failed(500, "The work sheet could not be made: no document came (" + size_error.message() + ").");
  // The size is checked before reading, so an oversized file is never loaded into memory.
  if (size > program_.max_bytes) return Failed(500, "The work sheet is too large to send.");
  std::ifstream in(pdf, std::ios::binary);
  MadeSheet made;
  made.pdf.assign(std::istreambuf_iterator<char>(in), {});
  // A file that does not begin with "%PDF-" is refused instead of being sent as a PDF.
  if (made.pdf.rfind("%PDF-", 0) != 0) return Failed(500, "The work sheet could not be made: the document is not a PDF.");
  return made;
}

}  // namespace tervalo
