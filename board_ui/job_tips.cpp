#include "board_ui/job_tips.h"

#include <QStringList>

#include <string>
#include <vector>

#include "base/engine_error.h"
#include "board/frm_tervalo.h"
#include "board/job_text.h"
#include "board_ui/message_boxes.h"

namespace tervalo {

void JobTips::Forget() {
  // Both go: after this the next tip reads the files again, and the customers' text must be added
  // anew.
  details_.clear();
  search_text_.clear();
}

void JobTips::AddSearchText(const ExtraJobText& texts) {
  // emplace leaves a job's existing entry as it is, so text already read by Details for that job
  // wins over the batch.
  for (const auto& [job, text] : texts) search_text_.emplace(job, text);
}

const JobDetails* JobTips::Details(int32_t job, QString* error) {
  if (const auto it = details_.find(job); it != details_.end()) return &it->second;
  try {
    JobDetails details = ReadJobDetails(form_.Engine(), job);
    if (details.found) search_text_[job] = details.SearchText();
    // Details with found false are kept too, so a vanished job is not read again until Forget; the
    // returned pointer stays valid across later emplaces, since unordered_map keeps its elements
    // in place.
    return &details_.emplace(job, std::move(details)).first->second;
  } catch (const EngineError& e) {
    *error = QString::fromLatin1(EngineErrorMessage(e).c_str());
    // A failure is not kept, so the next tip of this job tries the read again.
    return nullptr;
  }
}

QString JobTips::Tip(const GridModel& model, int row, int text_column) {
  if (row < 0 || row >= model.Rows()) return {};
  const RowJob row_job = model.JobOf(row);
  const int32_t job = row_job.job_number;
  // Rows without a job carry a number below 1.
  if (job < 1) return {};
  const std::vector<std::string> lines = SplitLines(model.TextMatrix(row, text_column));
  // A line the text lacks shows as empty, e.g. a two-line text gives an empty status.
  const auto line = [&lines](size_t i) {
    QString l = i < lines.size() ? QString::fromLatin1(lines[i].c_str()) : QString();
    return l.trimmed().toHtmlEscaped();
  };
  QString error;
  const JobDetails* details = nullptr;
  // Read as the window's other work reads the share: while the server does not answer the window
  // goes on drawing and says so, and the tip shows once the records are read.
  RunOnShare(on_share_, [&] { details = Details(job, &error); });
  if (details == nullptr) return tr("<b>Job %1</b><br>Its records cannot be read: %2").arg(job).arg(error.toHtmlEscaped());
  if (!details->found) {
    return tr("<b>Job %1</b><br>Its record is no longer in the invoice file: it was removed or renumbered, "
              "perhaps on another workstation.<br>Refresh brings the board up to date.")
        .arg(job);
  }
  const auto latin = [](const std::string& s) { return QString::fromLatin1(s.c_str()).toHtmlEscaped(); };
  QString warranty;
  switch (details->warranty) {
    case WarrantyState::kUnknown: warranty = tr("no serial-number record"); break;
    case WarrantyState::kInWarranty: warranty = tr("in warranty until %1").arg(latin(details->warranty_end)); break;
    case WarrantyState::kExpired: warranty = tr("expired %1").arg(latin(details->warranty_end)); break;
  }
  QStringList rows;
  // The first line marks a quote by containing "Quote:".
  const bool quote = !lines.empty() && lines[0].find("Quote:") != std::string::npos;
  rows << "<b>" + (quote ? tr("Quote %1 \u00B7 Reference %2") : tr("Job %1 \u00B7 Reference %2"))
                      .arg(job)
                      .arg(row_job.reference) +
              "</b>";
  rows << tr("Customer: %1 %2").arg(details->account).arg(latin(details->customer));
  rows << tr("Unit: %1").arg(latin(details->unit));
  if (!details->serial.empty()) rows << tr("Serial number: %1").arg(latin(details->serial));
  rows << tr("Date in and priority: %1").arg(line(1));
  rows << tr("Status: %1").arg(line(2));
  rows << tr("Warranty: %1").arg(warranty);
  // white-space:pre keeps runs of spaces in the read values.
  return "<p style='white-space:pre'>" + rows.join("<br>") + "</p>";
}

}  // namespace tervalo
