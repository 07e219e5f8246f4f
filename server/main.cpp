// tervalo-server: the schedule board of one company, served to web browsers. Run
// `tervalo-server --help` for the options.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "base/engine_error.h"
#include "environment/shared_instances.h"
#include "host/host.h"
#include "server/board_service.h"
#include "server/http_server.h"
#include "server/server_options.h"
#include "server/tls_certificate.h"
#include "server/user_command.h"

namespace {

tervalo::BoardServer* running = nullptr;

// SIGTERM and SIGINT stop the server: signals are waited for on a thread of their own, so that
// stopping runs as ordinary code.
void StopOnSignals(sigset_t signals) {
  std::thread([signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    if (running != nullptr) running->Stop();
  }).detach();
}

// The folder the server program is installed in (PREFIX/bin); /usr/bin when it cannot be told.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("/usr/bin") : program.parent_path();
}

// A password: asked twice without echo on a terminal, else one line of the standard input.
std::optional<std::string> ReadPassword(const std::string& prompt) {
  const auto line = []() -> std::optional<std::string> {
    std::string text;
    if (!std::getline(std::cin, text)) return std::nullopt;
    return text;
  };
  if (!isatty(STDIN_FILENO)) return line();
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::cerr << prompt << std::flush;
  auto first = line();
  std::cerr << "\nAgain: " << std::flush;
  auto second = first ? line() : std::nullopt;
  std::cerr << "\n";
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  if (first && second && *first != *second) {
    std::cerr << "tervalo-server: the two passwords differ\n";
    return std::nullopt;
  }
  return first;
}

// Beyond the loopback address: refused without accounts (before a certificate is made for
// nothing), and served over TLS, with a self-signed certificate made at the first start when the
// configuration names none. The certificate's fingerprint goes to the log. False when the server
// cannot start, with the reason told.
bool PrepareTls(tervalo::ServerOptions& options) {
  tervalo::AccountFile accounts(options.accounts_file);
  std::string error;
  if (!accounts.Load(error)) {
    std::cerr << "tervalo-server: " << error << "\n";
    return false;
  }
  if (auto refused = tervalo::RefuseAddress(options.address, !accounts.accounts().empty(), true)) {
    std::cerr << "tervalo-server: " << *refused << "\n";
    return false;
  }
  if (options.tls_certificate.empty() && !tervalo::IsLoopbackAddress(options.address)) {
    const std::filesystem::path folder = std::filesystem::path(options.accounts_file).parent_path() / "tls";
    std::vector<std::string> names = {tervalo::CurrentHost().ComputerName(), "localhost", "127.0.0.1"};
    if (options.address != "0.0.0.0" && options.address != "::") names.push_back(options.address);
    tervalo::TlsFiles files;
    if (!tervalo::EnsureSelfSignedCertificate(folder, names, files, error)) {
      std::cerr << "tervalo-server: " << error << "\n";
      return false;
    }
    options.tls_certificate = files.certificate;
    options.tls_key = files.key;
  }
  if (options.tls_certificate.empty()) return true;
  const std::string fingerprint = tervalo::CertificateFingerprint(options.tls_certificate, error);
  if (fingerprint.empty()) {
    std::cerr << "tervalo-server: " << error << "\n";
    return false;
  }
  std::cout << "tervalo-server: TLS certificate " << options.tls_certificate << "\n"
            << "tervalo-server: its SHA-256 fingerprint " << fingerprint << std::endl;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const tervalo::ServerCommandLine command_line =
      tervalo::ParseServerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  using Action = tervalo::ServerCommandLine::Action;
  switch (command_line.action) {
    case Action::kHelp:
      std::cout << tervalo::ServerUsage();
      return 0;
    case Action::kVersion:
      std::cout << "tervalo-server " << TERVALO_VERSION_TEXT << "\n";
      return 0;
    case Action::kWrong:
      std::cerr << "tervalo-server: " << command_line.error << "\n\n" << tervalo::ServerUsage();
      return 2;
    case Action::kUser:
      return tervalo::RunUserCommand(command_line.user_args, command_line.options.accounts_file,
                                     tervalo::HashCost::kInteractive, {ReadPassword, std::cout, std::cerr});
    case Action::kRun:
      break;
  }
  tervalo::ServerOptions options = command_line.options;
  // The host layer finds the share through TERVALO_UNC_ROOT, as the desktop board does.
  if (!command_line.unc_root.empty()) setenv("TERVALO_UNC_ROOT", command_line.unc_root.c_str(), 1);
  // The page and the desktop board program are installed beside the server: PREFIX/share/tervalo/web
  // and PREFIX/bin/tervalo for PREFIX/bin/tervalo-server.
  if (options.web_root.empty()) options.web_root = (ProgramFolder().parent_path() / "share" / "tervalo" / "web").string();
  if (options.sheets.program.empty()) options.sheets.program = (ProgramFolder() / "tervalo").string();
  options.sheets.ini = command_line.ini;
  if (!PrepareTls(options)) return 1;

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // every thread started from here on blocks them
  std::signal(SIGPIPE, SIG_IGN);

  tervalo::Host& host = tervalo::CurrentHost();
  int status = 0;
  {
    tervalo::BoardService service(host, command_line.ini);
    try {
      std::string error;
      if (!service.Start(error)) {
        std::cerr << "tervalo-server: " << error << "\n";
        return 1;
      }
    } catch (const tervalo::EngineError& error) {
      std::cerr << "tervalo-server: the company's files could not be read: " << tervalo::EngineErrorText(error) << "\n";
      return 1;
    }
    tervalo::BoardServer server(service, options);
    std::string error;
    if (!server.Bind(error)) {
      std::cerr << "tervalo-server: " << error << "\n";
      return 1;
    }
    const bool tls = !options.tls_certificate.empty();
    std::cout << "tervalo-server: serving the board at " << (tls ? "https://" : "http://")
              << (options.address == "::1" ? "[::1]" : options.address)
              << ":" << server.Port() << "/" << std::endl;
    running = &server;
    StopOnSignals(signals);
    server.Run();
    running = nullptr;
  }
  tervalo::ResetSharedInstances();
  return status;
}
