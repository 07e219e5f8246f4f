// Printing the work sheet: page breaks that keep a job together, the PDF that `tervalo --print`
// writes (read back with poppler's pdftotext, pdfinfo and pdftoppm), and the print
// preview of the label's print menu with its Print.

#include "board_ui/print_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QImage>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "board/frm_tervalo.h"
#include "board_ui/board_app.h"
#include "tests/board_ui/qt_test_app.h"
#include "tests/support/temp_share.h"
#include "tools/share_builders/company_builder.h"

namespace tervalo {
namespace {

namespace fs = std::filesystem;

// A sheet of text rows; "" is a blank row, "#" a row framed but without text.
GridModel SheetOf(const std::vector<std::string>& rows, int fixed_rows = 0) {
  // A one-column grid; each entry of `rows` becomes one row, so row indices match positions in
  // `rows`.
  GridModel sheet(1);
  for (const std::string& row : rows) {
    sheet.AddItem(row == "#" ? "" : row);
    // A "#" row is added empty, then framed on its own cell, so it has a border but no text.
    if (row == "#")
      sheet.SetCellBorder(sheet.Rows() - 1, 0, sheet.Rows() - 1, 0, kBlack, 1, 0, 1, 0, 0, 0);
  }
  // Fixed rows are set after the rows exist, and they count from the top of the same rows.
  sheet.SetFixedRows(fixed_rows);
  return sheet;
}

// Each row is 10 high, so a page of 50 holds five rows. The expected pairs are the first and last
// row of each page, both inclusive: {0, 10} covers all eleven rows, and {1, 0} or {0, -1} is a
// page with no body rows.
TEST(PaginateSheetTest, PagesBreakBetweenJobsAndFixedRowsHeadEveryPage) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int fixed_rows;
    int page_height;  // every row is 10 high
    std::vector<PageRows> pages;
  };
  // Blank rows come before jobs j2 and j3. In the 50-high case the pages after the first begin at
  // those blanks (4 and 7), so no page ends in the middle of a job.
  const std::vector<std::string> three_jobs = {"head", "", "j1", "a", "", "j2",
                                               "b",    "", "j3", "c", "."};
  const Case cases[] = {
      {"everything fits", three_jobs, 0, 1000, {{0, 10}}},
      {"a job that does not fit goes to the next page",
       three_jobs,
       0,
       50,
       {{0, 3}, {4, 6}, {7, 10}}},
      {"a job that just fits stays", three_jobs, 0, 70, {{0, 6}, {7, 10}}},
      {"fixed rows take room on every page", three_jobs, 1, 50, {{1, 3}, {4, 6}, {7, 10}}},
      {"framed rows without text stay with their job",
       {"h", "", "j1", "#", "#", "", "j2", "#", "#"},
       1,
       50,
       {{1, 4}, {5, 8}}},
      {"a job taller than a page is cut at a row",
       {"", "j1", "a", "b", "c", "", "j2"},
       0,
       30,
       {{0, 2}, {3, 4}, {5, 6}}},
      {"only fixed rows: one page", {"head"}, 1, 50, {{1, 0}}},
      {"nothing at all: one empty page", {}, 0, 50, {{0, -1}}},
  };
  // Every row gets the same height of 10, so each page height in a case is just ten times the row
  // count it allows.
  for (const Case& c : cases) {
    const GridModel sheet = SheetOf(c.rows, c.fixed_rows);
    const std::vector<int> heights(c.rows.size(), 10);
    // The case name is printed on a mismatch, since all cases run in one test.
    EXPECT_EQ(PaginateSheet(sheet, heights, c.page_height), c.pages) << c.name;
  }
}

// The output of a command; empty when it cannot run.
std::string Output(const std::string& command) {
  // Stays empty if popen fails, so callers read an empty string as "the tool is not there".
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Reads the whole pipe in 4 KiB chunks until fread returns 0; pclose then waits for the
    // command to exit.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// `command -v` prints a path for each tool it finds; an empty output means it found none.
bool HasPoppler() { return !Output("command -v pdftotext pdfinfo pdftoppm").empty(); }

// Wraps the path in single quotes so a path with spaces reaches the shell as one argument.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct PageSize {
  double width = 0;
  double height = 0;
};

// Reads the "Page size: W x H pts" line of pdfinfo. If the line is missing, the size is {0, 0},
// which the callers' comparisons then fail on.
PageSize PdfPageSize(const fs::path& pdf) {
  std::smatch m;
  const std::string info = Output("pdfinfo " + Quoted(pdf));
  if (!std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
    return {};
  return {std::stod(m[1]), std::stod(m[2])};
}

// The words of a PDF with their boxes in points, in reading order (pdftotext -bbox).
struct PdfWord {
  int page = 0;
  double x_min = 0;
  double y_min = 0;
  double x_max = 0;
  double y_max = 0;
  std::string text;
};

// One regex matches either a page tag or a word. A page tag has no captured groups, so an
// unmatched m[1] bumps the page count. The first page's words therefore get page 1.
std::vector<PdfWord> PdfWords(const fs::path& pdf) {
  std::vector<PdfWord> words;
  const std::string html = Output("pdftotext -bbox " + Quoted(pdf) + " -");
  const std::regex word(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  int page = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (!m[1].matched) {
      ++page;
      continue;
    }
    words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// The words' texts joined without blanks: a value broken over two lines reads whole.
std::string JoinedWords(const std::vector<PdfWord>& words) {
  // For example, "SN 1: MWMW…" printed over two lines comes back as "SN1:MWMW…", which is why
  // callers compare against WithoutBlanks of the value.
  std::string text;
  for (const PdfWord& w : words) text += w.text;
  return text;
}

std::string WithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// The date as month/day/two-digit year, in local time, as it appears in the sheet's header and in
// pdftotext's layout output.
std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%y", &local);
  return text;
}

// The ISO date of today, as work sheets are named.
std::string TodayIso() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

class PrintPdfTest : public testing::TempShareTest {
 protected:
  // Mechanic 3 gets the jobs. Mechanic 4 is added without jobs, so the empty-sheet case has a
  // known mechanic with nothing scheduled.
  PrintPdfTest() : company_(share_) {
    // Priority 1 reads "Normal" and 2 reads "Rush"; the printed "Priority:" lines are checked
    // against these names.
    file0_.priority_names = {"Normal", "Rush"};
    company_.AddMechanic({3, "DAVE RUIZ"});
    company_.AddMechanic({4, "ANNA KOWALSKI"});
  }

  // Jobs first..last, scheduled to mechanic 3 and in its schedule file.
  void AddJobs(int32_t first, int32_t last) {
    for (int32_t job = first; job <= last; ++job) {
      share::InvoiceRecord r;
      r.reference = 4000 + job;
      r.date_in = 21000;
      r.description1 = "HARLAN MOWER";
      r.description2 = "HR217 WONT START";
      // Priority alternates: job 7 gives 1 + 1 = 2 (Rush) and job 8 gives 1 + 0 = 1 (Normal), as
      // the forty-column test expects.
      r.priority = 1 + job % 2;
      r.mechanic = 3;
      company_.AddJob({job, {r}});
      // The schedule line is kept in test order; Build writes these lines as mechanic 3's list, so
      // the printed order follows the `first..last` loop.
      schedule_.push_back(company_.ScheduleLine(r, job));
    }
  }

  // Build must come after AddJobs: only jobs already in `schedule_` reach the written schedule
  // file.
  void Build() {
    company_.SetFile0(file0_);
    company_.Write(temp_dir_, host_.computer_name);
    company_.WriteSchedule(3, schedule_);
  }

  // `tervalo --print MECHANIC --columns COLUMNS --pdf FILE`, from its command line on.
  int RunPrint(const QStringList& arguments) {
    QString error;
    const auto options = ParseBoardOptions(arguments, error);
    EXPECT_TRUE(options) << error.toStdString();
    // A command line that fails to parse is reported through EXPECT and yields 2, so it cannot
    // pass for status 0 or 1.
    return options ? RunBoard(*options) : 2;
  }

  fs::path Pdf(const char* name) { return base_ / name; }

  share::BoardFile0 file0_;
  share::CompanyBuilder company_;
  std::vector<std::string> schedule_;
  frmTervalo form_;
};

TEST_F(PrintPdfTest, TheFortyColumnPdfHoldsEveryJobInOrderOnANarrowPortraitPage) {
  ASSERT_TRUE(HasPoppler()) << "poppler-utils is missing: run scripts/install-deps.sh";
  AddJobs(7, 9);
  Build();
  const fs::path pdf = Pdf("sheet40.pdf");
  ASSERT_EQ(
      RunPrint({"--print", "3", "--columns", "40", "--pdf", QString::fromStdString(pdf.string())}),
      0);
  EXPECT_TRUE(host_.messages.empty());

  const std::string text = Output("pdftotext -layout " + Quoted(pdf) + " -");
  // The text layout closes up runs of blanks, so the header's "  --  " reads " -- ".
  size_t at = text.find("DAVE RUIZ -- " + TodayText());
  EXPECT_NE(at, std::string::npos) << text;
  for (const char* line :
       {"Job: 7", "Reference: 4007", "Priority: Rush", "Job: 8", "Reference: 4008",
        "Priority: Normal", "Job: 9", "Reference: 4009", "Priority: Rush"}) {
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in order in\n" << text;
  }
  const PageSize page = PdfPageSize(pdf);
  // 3300 twips at 20 twips per point is 165 points, the sheet's full width.
  EXPECT_DOUBLE_EQ(page.width, 3300 / 20.0) << "as wide as the sheet";
  // Three jobs still make the page more than twice as tall as it is wide, a narrow slip rather
  // than a sheet of paper.
  EXPECT_GT(page.height, 2 * page.width);
  EXPECT_TRUE(
      std::regex_search(Output("pdfinfo " + Quoted(pdf)), std::regex("Title:\\s+Work sheet DAVE RUIZ " + TodayIso())))
      << "the document is named after the mechanic and the day";
}

TEST_F(PrintPdfTest, TheLongestValuesFitTheirColumnsInArialsWidths) {
  ASSERT_TRUE(HasPoppler()) << "poppler-utils is missing: run scripts/install-deps.sh";
  // fc-list prints nothing for an unknown family, so the text check fails when Liberation Sans is
  // not installed.
  ASSERT_NE(Output("fc-list 'Liberation Sans'").find("Liberation"), std::string::npos)
      << "fonts-liberation2 is missing: run scripts/install-deps.sh";
  // A name of 30 characters, serial numbers of 18 and descriptions of 15 and 21, of wide letters.
  const std::string name = "MAXIMILIAN WORTHINGTON MCMAHON";
  company_.AddMechanic({5, name});
  share::InvoiceRecord r;
  r.reference = 9999999;
  r.date_in = 21000;
  r.description1 = "MMMMMWWWWWMMMMM";
  r.description2 = "WWWWWMMMMMWWWWWMMMMMW";
  r.serial1 = "MWMWMWMWMWMWMWMWMW";
  r.serial2 = "WMWMWMWMWMWMWMWMWM";
  r.mechanic = 5;
  company_.AddJob({9999, {r}});
  Build();
  company_.WriteSchedule(5, {company_.ScheduleLine(r, 9999)});
  struct Layout {
    const char* columns;
    double margin;
    std::vector<double> widths;  // points
  };
  // Widths in points per column after a left margin. At 80 columns the columns start at 18, 148
  // and 313 points.
  for (const Layout& layout : {Layout{"40", 0, {165}}, Layout{"80", 18, {130, 165, 220}}}) {
    SCOPED_TRACE(std::string(layout.columns) + " columns");
    const fs::path pdf = Pdf((std::string("long") + layout.columns + ".pdf").c_str());
    // The mechanic is 5, the one added by this test, whose schedule holds only job 9999.
    ASSERT_EQ(RunPrint({"--print", "5", "--columns", layout.columns, "--pdf", QString::fromStdString(pdf.string())}), 0);
    EXPECT_NE(Output("pdffonts " + Quoted(pdf)).find("LiberationSans"), std::string::npos)
        << "the sheet is set in Arial's widths";
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    // Every word stays inside the column it starts in.
    for (const PdfWord& w : words) {
      // Walks the columns left to right. A word starting at x = 200 lands in the second column
      // (148 to 313) and must end by 313.5. A word starting beyond the last column is not checked.
      double left = layout.margin;
      for (const double width : layout.widths) {
        if (w.x_min < left + width) {
          EXPECT_LE(w.x_max, left + width + 0.5) << w.text;
          break;
        }
        left += width;
      }
    }
    // And every value is there whole.
    const std::string text = JoinedWords(words);
    for (const std::string& value : {name, "SN 1: " + r.serial1, "SN 2: " + r.serial2, "Brand: " + r.description1,
                                     "Desc: " + r.description2, std::string("Reference: 9999999")}) {
      // Blanks are removed from the expected value too, because JoinedWords drops the blanks
      // between words.
      EXPECT_NE(text.find(WithoutBlanks(value)), std::string::npos) << value << " in " << text;
    }
    EXPECT_NE(text.find(TodayText()), std::string::npos) << "the date";
  }
}

TEST_F(PrintPdfTest, ALongSlipRunsOnOnePageAsLongAsItsRowsAndAFurtherPageRepeatsItsHeader) {
  ASSERT_TRUE(HasPoppler()) << "poppler-utils is missing: run scripts/install-deps.sh";
  AddJobs(101, 103);
  Build();
  const fs::path short_slip = Pdf("short.pdf");
  ASSERT_EQ(RunPrint({"--print", "3", "--columns", "40", "--pdf", QString::fromStdString(short_slip.string())}), 0);
  const PageSize page = PdfPageSize(short_slip);
  const std::vector<PdfWord> words = PdfWords(short_slip);
  ASSERT_FALSE(words.empty());
  // The sheet ends with a "." row, so the last word is that full stop.
  EXPECT_EQ(words.back().text, ".");
  EXPECT_EQ(words.back().page, 1) << "one page";
  // The page is cut to the slip's length: its last line lies within 20 points of the bottom edge.
  EXPECT_GT(words.back().y_max, page.height - 20) << "the slip ends right after its last line: " << page.height;

  // 180 jobs are longer than a PDF page may be: the slip goes on, with its header, on a second.
  schedule_.clear();
  // `schedule_` was cleared first, so the second list holds only these 180 jobs, not jobs 101 to
  // 103 as well.
  AddJobs(201, 380);
  Build();
  const fs::path long_slip = Pdf("long.pdf");
  ASSERT_EQ(RunPrint({"--print", "3", "--columns", "40", "--pdf", QString::fromStdString(long_slip.string())}), 0);
  const std::string info = Output("pdfinfo " + Quoted(long_slip));
  // Matches pdfinfo's padded "Pages:" line exactly, so any count other than 2 fails.
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  for (int p = 1; p <= 2; ++p) {
    const std::string text =
        Output("pdftotext -layout -f " + std::to_string(p) + " -l " + std::to_string(p) + " " + Quoted(long_slip) + " -");
    // The header must be the first non-blank text of each page, which shows it is repeated on the
    // second piece.
    EXPECT_EQ(text.find("DAVE RUIZ -- " + TodayText()), text.find_first_not_of(" \n")) << "page " << p;
    EXPECT_EQ(text.find("Page "), std::string::npos) << "a slip's pieces carry no page numbers";
  }
}

TEST_F(PrintPdfTest, TheEightyColumnPdfRepeatsItsHeaderAndNeverCutsAJob) {
  ASSERT_TRUE(HasPoppler()) << "poppler-utils is missing: run scripts/install-deps.sh";
  AddJobs(101, 150);
  Build();
  const fs::path pdf = Pdf("sheet80.pdf");
  ASSERT_EQ(
      RunPrint({"--print", "3", "--columns", "80", "--pdf", QString::fromStdString(pdf.string())}),
      0);
  const PageSize page = PdfPageSize(pdf);
  EXPECT_LT(page.width, page.height) << "portrait";

  const std::string info = Output("pdfinfo " + Quoted(pdf));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")));
  const int pages = std::stoi(m[1]);
  // Fifty jobs must run over at least two pages, or the header and page-number checks below would
  // test nothing.
  ASSERT_GE(pages, 2) << "fifty jobs do not fit one page";
  int jobs = 0;
  for (int p = 1; p <= pages; ++p) {
    const std::string text = Output("pdftotext -layout -f " + std::to_string(p) + " -l " +
                                    std::to_string(p) + " " + Quoted(pdf) + " -");
    EXPECT_EQ(text.find("DAVE RUIZ"), text.find_first_not_of(" \n"))
        << "page " << p << " starts with the header";
    const std::string number = "Page " + std::to_string(p) + " of " + std::to_string(pages);
    // Form feeds are skipped along with blanks and line ends, so `last` is the final visible
    // character of the page.
    const size_t last = text.find_last_not_of(" \n\f");
    // The page number must be the very last text: its end sits right after `last`.
    EXPECT_EQ(text.rfind(number), last + 1 - number.size()) << "page " << p << " ends with its number\n" << text;
    const std::regex job_line(R"(Job: (\d+) +Reference: (\d+))");
    int page_jobs = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), job_line);
         it != std::sregex_iterator(); ++it) {
      const int job = std::stoi((*it)[1]);
      // `jobs` counts jobs on earlier pages, so page 2's first job must be 101 plus page 1's
      // count; no job is skipped or repeated.
      EXPECT_EQ(job, 101 + jobs + page_jobs) << "in order";
      EXPECT_EQ(std::stoi((*it)[2]), 4000 + job);
      ++page_jobs;
    }
    int priorities = 0;
    for (size_t at = text.find("Priority: "); at != std::string::npos;
         at = text.find("Priority: ", at + 1)) {
      ++priorities;
    }
    // Each job has one "Priority:" line, its last. A job split across pages would leave one page
    // with more "Job:" lines than "Priority:" lines.
    EXPECT_EQ(priorities, page_jobs)
        << "page " << p << ": every job's last line is on the page of its first";
    jobs += page_jobs;
  }
  EXPECT_EQ(jobs, 50);
}

TEST_F(PrintPdfTest, TheCommentsBoxIsDrawnWhereTheColumnWidthsPutIt) {
  ASSERT_TRUE(HasPoppler()) << "poppler-utils is missing: run scripts/install-deps.sh";
  AddJobs(7, 7);
  Build();
  const fs::path pdf = Pdf("box.pdf");
  ASSERT_EQ(
      RunPrint({"--print", "3", "--columns", "80", "--pdf", QString::fromStdString(pdf.string())}),
      0);
  // At 72 DPI a pixel is a point: 20 twips.
  ASSERT_EQ(Output("pdftoppm -r 72 -png -singlefile " + Quoted(pdf) + " " + Quoted(base_ / "box")),
            "");
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString((base_ / "box.png").string())));
  // (360 + 2600 + 3300) / 20 = 313, the point where column 2 starts. The same 313 is the third
  // column's left edge in the font test's 80-column layout.
  const int left = (360 + 2600 + 3300) / 20;  // margin, columns 0 and 1
  // 4400 twips is 220 points, so the right edge is at 313 + 220 - 1 = 532.
  const int right = left + 4400 / 20 - 1;     // column 2
  auto dark_rows = [&](int x) {
    int dark = 0;
    // Counts the pixels in column x darker than mid-grey, from top to bottom.
    for (int y = 0; y < image.height(); ++y) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
  };
  // More than 40 dark pixels in one column means a vertical line, not a stray glyph.
  EXPECT_GT(dark_rows(left), 40) << "left side of the box";
  EXPECT_GT(dark_rows(right), 40) << "right side of the box";
  // Columns 3 pixels outside each edge must be blank, so the box is neither wider nor shifted.
  EXPECT_EQ(dark_rows(left - 3), 0) << "nothing just outside it";
  EXPECT_EQ(dark_rows(right + 3), 0);
}

TEST_F(PrintPdfTest, AnUnknownMechanicOrAnUnwritablePdfEndsWithStatusOne) {
  AddJobs(7, 7);
  Build();
  struct Case {
    const char* name;
    QString mechanic;
    fs::path pdf;
  };
  const Case cases[] = {
      {"no such mechanic", "5", Pdf("unknown.pdf")},
      {"a folder that does not exist", "3", base_ / "missing" / "sheet.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunPrint({"--print", c.mechanic, "--columns", "40", "--pdf",
                        QString::fromStdString(c.pdf.string())}),
              1)
        << c.name;
    // A failed run leaves no PDF behind, not even a partial one.
    EXPECT_FALSE(fs::exists(c.pdf)) << c.name;
  }
  // Mechanic 4 has no jobs: a sheet with the header alone is still a sheet.
  EXPECT_EQ(RunPrint({"--print", "4", "--columns", "80", "--pdf",
                      QString::fromStdString(Pdf("empty.pdf").string())}),
            0);
  EXPECT_TRUE(fs::exists(Pdf("empty.pdf")));
}

TEST_F(PrintPdfTest, ThePrintMenuShowsThePreviewWhosePrintAsksForThePrinterAndPrints) {
  AddJobs(7, 8);
  Build();
  // The board must be loaded so the print menu has a sheet to build.
  ASSERT_TRUE(form_.Form_Load());
  // A sheet printed to a file goes to the home folder (there is no documents folder in it).
  const QByteArray home = qgetenv("HOME");
  // HOME is redirected to the temporary share so a print to file lands there; it is restored once
  // the dialogs are gone.
  qputenv("HOME", QByteArray::fromStdString(base_.string()));
  const bool has_printer = !QPrinterInfo::availablePrinters().isEmpty();
  const std::string name = "Work sheet DAVE RUIZ " + TodayIso();
  std::vector<std::string> shown;
  QString title;
  QString output_file;
  // Each modal dialog is noted as it appears: the preview's Print is pressed, the printer dialog
  // prints (to the PDF file when there is no printer, else it is cancelled).
  QTimer closer;
  // Runs every 20 ms while the modal dialogs below block PrintMechanicList.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
      // The preview stays the active modal widget across several ticks; only the first tick may
      // act on it.
      if (!shown.empty()) return;
      shown.push_back("preview");
      title = preview->windowTitle();
      EXPECT_NE(preview->findChild<QAction*>("SavePdf"), nullptr);
      QAction* print = preview->findChild<QAction*>("Print");
      ASSERT_NE(print, nullptr);
      EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));
      // Deferred to the event loop so this tick's handler returns before the print dialog opens
      // its own modal loop.
      QTimer::singleShot(0, print, &QAction::trigger);
    } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
      shown.push_back("print dialog");
      output_file = dialog->printer()->outputFileName();
      // With a real printer the dialog is cancelled so nothing reaches paper. Without one,
      // accepting prints to the file the dialog proposes.
      has_printer ? dialog->reject() : dialog->accept();
    }
  });
  closer.start(20);
  // Closes any modal still open after ten seconds, so a missed dialog fails the test instead of
  // hanging it.
  QTimer::singleShot(10000, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  PrintMechanicList(nullptr, form_, 0, kSheet40Columns);
  closer.stop();
  qputenv("HOME", home);

  EXPECT_EQ(form_.board().PG.TextMatrix(2, 0), "Job: 7") << "the sheet was built first";
  EXPECT_EQ(shown, (std::vector<std::string>{"preview", "print dialog"}));
  EXPECT_EQ(title.toStdString(), name);
  if (!has_printer) {
    // The file name the dialog proposed is checked here, and it is the home folder, i.e. the
    // temporary share, plus the sheet's title and ".pdf".
    EXPECT_EQ(output_file.toStdString(), (base_ / (name + ".pdf")).string());
    EXPECT_TRUE(fs::is_regular_file(base_ / (name + ".pdf"))) << "printed at the first try";
  }
}

}  // namespace
}  // namespace tervalo
