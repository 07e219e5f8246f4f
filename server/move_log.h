#pragma once
// The log of every move made through the browser board: who (the account and its address), when,
// which job, from where to where, and whether it was saved or refused (and why). One JSON object a
// line in a file beside the accounts file; when the file reaches its size it becomes moves.log.1
// (the older ones .2, .3, ...) and a new one is begun, so that the log never fills the disk. Kept
// for admins to read, and for a job's card to say who moved it last.
//
// Thread rules: every public member may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/thread_annotations.h"

namespace tervalo {

struct MoveEntry {
  std::string time;     // UTC, "2026-12-11T14:32:05Z"
  std::string account;  // empty without accounts
  std::string address;
  bool undo = false;
  int32_t job = 0;
  int32_t request = 0;
  nlohmann::json from;  // "unassigned" or a mechanic's number
  nlohmann::json to;
  std::string to_name;  // the list's caption when it was moved ("DAVE RUIZ", "Unassigned Jobs")
  bool saved = false;
  int status = 0;
  std::string reason;   // why it was refused
};

nlohmann::json EntryJson(const MoveEntry& entry);
// What a job's card says of its last saved move: "moved to DAVE RUIZ by anna at 14:32 on 2026-12-11"
// (the server's local time).
std::string LastMoveText(const MoveEntry& entry);

class MoveLog {
 public:
  // `path`: the log file; `max_bytes`: its size before it is rotated; `kept`: the rotated files kept.
  MoveLog(std::filesystem::path path, uintmax_t max_bytes = 1 << 20, int kept = 4);

  // Reads the last saved move of each job from the files there are (a restart keeps them).
  void Start();
  // Appends one entry, rotating first when the file is full. A log that cannot be written is
  // told on the error output once, and the move stands.
  void Add(MoveEntry entry);
  // The newest entries first, of one job or of all, at most `limit`, from every file kept.
  std::vector<nlohmann::json> Read(std::optional<int32_t> job, size_t limit);
  // The last saved move of a job, if the log has one.
  std::optional<MoveEntry> LastSaved(int32_t job);

 private:
  std::filesystem::path Rotated(int n) const;
  void Rotate() REQUIRES(mutex_);
  void Remember(const MoveEntry& entry) REQUIRES(mutex_);

  const std::filesystem::path path_;
  const uintmax_t max_bytes_;
  const int kept_;
  Mutex mutex_;
  std::map<int32_t, MoveEntry> last_saved_ GUARDED_BY(mutex_);
  bool told_ GUARDED_BY(mutex_) = false;  // a write failure was told
};

// The time of now as the log writes it.
std::string LogTimeNow();

}  // namespace tervalo
