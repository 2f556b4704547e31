// Reading a valid sheet: 500,000 rows of four cells (a number, a float, a
// shared text, a truth value, each with its reference), as a spreadsheet
// program writes them. Times QXmlStreamReader alone on the sheet's XML, fed
// in the reader's 64 KiB pieces, and then XlsxReader on the whole workbook,
// and prints both as MB of sheet XML per second. The first is the most the
// reader can reach on this machine. Goal: the reader at 50 MB/s or more.
// The sheet is valid: a refusal is marked UNEXPECTED and the bench exits
// non-zero.
#include <QByteArray>
#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/workbookparts.h"
#include "sheetgrid/io/xlsx.h"

namespace {

const QByteArray& kMain = trelvo::test::kSpreadsheetNs;

QByteArray sheet_xml(int rows) {
  QByteArray out = "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
  for (int r = 1; r <= rows; ++r) {
    const QByteArray n = QByteArray::number(r);
    out += "<row r=\"" + n + "\" spans=\"1:4\"><c r=\"A" + n + "\" s=\"0\"><v>" + n + "</v></c><c r=\"B" + n +
           "\"><v>" + QByteArray::number(r * 0.5) + "</v></c><c r=\"C" + n + "\" t=\"s\"><v>0</v></c><c r=\"D" + n +
           "\" t=\"b\"><v>1</v></c></row>";
  }
  return out + "</sheetData></worksheet>";
}

QByteArray workbook(const QByteArray& sheet) { return trelvo::test::one_sheet_workbook(sheet, "<si><t>x</t></si>"); }

double parser_seconds(const QByteArray& xml) {
  QElapsedTimer timer;
  timer.start();
  QXmlStreamReader reader;
  qsizetype at = 0;
  for (;;) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::Invalid && at < xml.size()) {
      reader.addData(xml.mid(at, 1 << 16));
      at += 1 << 16;
    } else if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
      break;
    }
  }
  return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
}

double reader_seconds(const QByteArray& file, int rows) {
  QElapsedTimer timer;
  timer.start();
  const trelvo::io::Table table = trelvo::io::XlsxReader(file).readSheet(0);
  const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
  if (table.height != rows) throw std::runtime_error("the reader gave " + std::to_string(table.height) + " rows");
  return seconds;
}

}  // namespace

int main() {
  constexpr int kRows = 500'000;
  const QByteArray xml = sheet_xml(kRows);
  const QByteArray file = workbook(xml);
  const double mb = static_cast<double>(xml.size()) / 1e6;
  double parser = 1e9, reader = 1e9;
  for (int i = 0; i < 3; ++i) {  // the best of three runs
    parser = std::min(parser, parser_seconds(xml));
    try {
      reader = std::min(reader, reader_seconds(file, kRows));
    } catch (const std::exception& e) {
      std::printf("UNEXPECTED: the reader's load of the valid sheet: %s\n", e.what());
      return 1;
    }
  }
  std::printf("sheet of %d rows x 4, %.1f MB of XML\n", kRows, mb);
  std::printf("%-34s %7.2f s %8.1f MB/s\n", "QXmlStreamReader alone", parser, mb / parser);
  std::printf("%-34s %7.2f s %8.1f MB/s  (%.2f x the parser's time)\n", "XlsxReader::readSheet", reader, mb / reader,
              reader / parser);
  std::printf("goal: the reader at 50 MB/s or more: %s\n", mb / reader >= 50 ? "met" : "missed");
  return 0;
}
