#pragma once
// A share that answers late, for tests of a window that must stay usable while its work waits.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"

namespace tervalo::testing {

// While `slow` is set every call is answered 25 ms late: later than the waiting host's slice, so
// that each call gives the window's thread turns of its own. Once `silent` is set the next call
// is not answered until it is cleared (`longest` at most; then it clears itself).
class SlowShare : public HostWrapper {
 public:
  explicit SlowShare(Host& target, std::chrono::milliseconds longest = std::chrono::seconds(2))
      : HostWrapper(target), longest_(longest) {}
  std::atomic<bool> slow{false};
  std::atomic<bool> silent{false};

  void Delay() {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + longest_;
    while (silent && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    silent = false;
    if (slow) std::this_thread::sleep_for(25ms);
  }

  HostResult<std::unique_ptr<HostFile>> OpenShared(std::string_view path, bool create) override;
  bool FileExists(std::string_view path) override {
    Delay();
    return HostWrapper::FileExists(path);
  }
  HostResult<std::vector<std::string>> ReadTextLines(std::string_view path) override {
    Delay();
    return HostWrapper::ReadTextLines(path);
  }
  HostResult<FileStamp> StampOf(std::string_view path) override {
    Delay();
    return HostWrapper::StampOf(path);
  }
  HostResult<std::string> WriteNewFile(std::string_view prefix, std::string_view contents,
                                       std::string_view replaces) override {
    Delay();
    return HostWrapper::WriteNewFile(prefix, contents, replaces);
  }
  HostStatus RenameFile(std::string_view from, std::string_view to) override {
    Delay();
    return HostWrapper::RenameFile(from, to);
  }

 private:
  std::chrono::milliseconds longest_;
};

class SlowFile : public HostFileWrapper {
 public:
  SlowFile(SlowShare& share, std::unique_ptr<HostFile> file) : HostFileWrapper(std::move(file)), share_(share) {}
  HostResult<int64_t> ReadAt(int64_t offset, char* buffer, size_t n) override {
    share_.Delay();
    return HostFileWrapper::ReadAt(offset, buffer, n);
  }
  HostStatus WriteAt(int64_t offset, const char* data, size_t n) override {
    share_.Delay();
    return HostFileWrapper::WriteAt(offset, data, n);
  }

 private:
  SlowShare& share_;
};

inline HostResult<std::unique_ptr<HostFile>> SlowShare::OpenShared(std::string_view path, bool create) {
  Delay();
  auto file = HostWrapper::OpenShared(path, create);
  if (!file.ok()) return file;
  return std::unique_ptr<HostFile>(std::make_unique<SlowFile>(*this, std::move(file).value()));
}

}  // namespace tervalo::testing
