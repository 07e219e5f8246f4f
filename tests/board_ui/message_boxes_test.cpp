// The text of the board's message boxes as it is laid out on screen.

#include "board_ui/message_boxes.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QTextLayout>
#include <QTextOption>
#include <string>
#include <vector>

#include "tests/board_ui/qt_test_app.h"

namespace tervalo {
namespace {

// The lines a label of `width` pixels breaks `text` into, as a word-wrapping QLabel does.
std::vector<QString> Lines(QString text, int width) {
  text.replace('\n', QChar::LineSeparator);
  QTextLayout layout(text, QFont());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<QString> lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines.push_back(text.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  return lines;
}

QString WithoutJoiners(QString text) { return text.remove(QChar(0x2060)); }

// At every width, each server path stands whole on one line; the box shows the message's own
// characters and nothing else. The same message without the joiners does break inside the path
// at some width, so the layout probe sees the fault it guards against.
TEST(MessageBoxTextTest, AServerPathStandsWholeOnOneLineAtEveryWidth) {
  const std::string path = "\\\\SRV\\VLTRLNK\\CO1\\SCHEDULE.3";
  const std::string text = "The list of DAVE RUIZ could not be saved: " + path +
                           ": Permission denied\n\nOn this workstation \\\\SRV\\VLTRLNK\\ is looked for at /mnt/SRV/VLTRLNK/.";
  const QString shown = MessageBoxText(text);
  EXPECT_EQ(WithoutJoiners(shown).toStdString(), text);
  EXPECT_EQ(MessageBoxText("no path here: C:\\TEMP \\ alone"), QString("no path here: C:\\TEMP \\ alone"));

  // What is left of a line once the whole paths are taken out has no backslash, unless a path
  // was broken.
  const auto broken = [&](QString line) {
    line = WithoutJoiners(line);
    line.remove(QString::fromStdString(path));
    line.remove("\\\\SRV\\VLTRLNK\\");
    return line.contains('\\');
  };
  bool plain_text_breaks = false;
  for (int width = 60; width <= 700; width += 5) {
    for (const QString& line : Lines(shown, width)) {
      EXPECT_FALSE(broken(line)) << "width " << width << ": " << WithoutJoiners(line).toStdString();
    }
    for (const QString& line : Lines(QString::fromStdString(text), width)) plain_text_breaks |= broken(line);
  }
  EXPECT_TRUE(plain_text_breaks) << "the line breaker never broke the plain path: the probe shows nothing";
}

}  // namespace
}  // namespace tervalo
