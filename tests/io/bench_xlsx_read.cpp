// Reading valid sheets through XlsxReader, each beside zlib inflating the
// same sheet part in the same run (the least any reader of the file pays):
//  - 500,000 rows of four cells (a number, a float, a shared text, a truth
//    value, each with its reference), as a spreadsheet program writes them;
//    goal: 50 MB of sheet XML a second or more;
//  - LibreOffice's coloured rows: 65,535 rows, each with its row style and
//    1,024 formatted cells without a value (<c r="A7" s="1"/>), about 1.3 GB
//    of XML, generated as it is deflated; goal: within 12 x zlib's time.
// Usage: bench_xlsx_read [coloured rows] (a smaller count for a quick look).
#include <QByteArray>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "common/workbookparts.h"
#include "common/zipwriter.h"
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

QByteArray column_letters(int col) {
  QByteArray s;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) s.prepend(static_cast<char>('A' + (c - 1) % 26));
  return s;
}

// The sheet part of LibreOffice's coloured rows, deflated as it is made.
// A1 holds the one value.
trelvo::test::PackedMember coloured_rows(int rows) {
  std::vector<QByteArray> letters;
  for (int c = 0; c < 1024; ++c) letters.push_back(column_letters(c));
  int row = 0;
  return trelvo::test::deflated_pieces("xl/worksheets/sheet1.xml", [&]() -> QByteArray {
    if (row == 0) {
      ++row;
      return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMain +
             "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
    }
    if (row > rows + 1) return {};
    if (row == rows + 1) {
      ++row;
      return "</sheetData></worksheet>";
    }
    const QByteArray n = QByteArray::number(row);
    QByteArray out = "<row r=\"" + n +
                     "\" s=\"2\" customFormat=\"true\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
                     "outlineLevel=\"0\" collapsed=\"false\">";
    for (int c = 0; c < 1024; ++c) {
      out += "<c r=\"" + letters[static_cast<std::size_t>(c)] + n + "\" s=\"1\"";
      out += row == 1 && c == 0 ? QByteArray(" t=\"n\"><v>1</v></c>") : QByteArray("/>");
    }
    ++row;
    return out + "</row>";
  });
}

// The workbook parts around a packed sheet.
QByteArray workbook_around(const trelvo::test::PackedMember& sheet) {
  std::vector<trelvo::test::ZipMember> members = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>",
       true},
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + kMain +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
       true},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>",
       true}};
  return trelvo::test::zip_archive(members, {sheet});
}

// zlib inflating a raw-deflated body into 64 KiB pieces, as the zip reader does.
double inflate_seconds(const QByteArray& body, qint64 size) {
  QElapsedTimer timer;
  timer.start();
  z_stream zs{};
  inflateInit2(&zs, -MAX_WBITS);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
  zs.avail_in = static_cast<uInt>(body.size());
  std::vector<unsigned char> out(1 << 16);
  qint64 total = 0;
  for (;;) {
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_NO_FLUSH);
    total += static_cast<qint64>(out.size() - zs.avail_out);
    if (rc != Z_OK) break;
  }
  inflateEnd(&zs);
  if (total != size) std::printf("zlib gave %lld bytes of %lld\n", static_cast<long long>(total), static_cast<long long>(size));
  return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
}

double reader_seconds(const QByteArray& file, int rows, int& failures) {
  QElapsedTimer timer;
  timer.start();
  try {
    const trelvo::io::Table table = trelvo::io::XlsxReader(file).readSheet(0);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    if (table.height != rows) {
      std::printf("UNEXPECTED: the reader gave %d rows, not %d\n", table.height, rows);
      ++failures;
    }
    return seconds;
  } catch (const std::exception& e) {
    std::printf("UNEXPECTED: the reader refused the valid sheet: %s\n", e.what());
    ++failures;
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int coloured = argc > 1 ? std::atoi(argv[1]) : 65'535;
  int failures = 0;

  constexpr int kRows = 500'000;
  {
    const QByteArray xml = sheet_xml(kRows);
    const QByteArray file = trelvo::test::one_sheet_workbook(xml, "<si><t>x</t></si>");
    const QByteArray body = trelvo::test::zipdetail::raw_deflate(xml);
    const double mb = static_cast<double>(xml.size()) / 1e6;
    double zlib = 1e9, reader = 1e9;
    for (int i = 0; i < 3; ++i) {  // the best of three runs
      zlib = std::min(zlib, inflate_seconds(body, xml.size()));
      reader = std::min(reader, reader_seconds(file, kRows, failures));
    }
    std::printf("sheet of %d rows x 4, %.1f MB of XML\n", kRows, mb);
    std::printf("%-34s %7.2f s %8.1f MB/s\n", "zlib inflating the sheet", zlib, mb / zlib);
    std::printf("%-34s %7.2f s %8.1f MB/s  (%.1f x zlib's time)\n", "XlsxReader::readSheet", reader, mb / reader,
                reader / zlib);
    std::printf("goal: the reader at 50 MB/s or more: %s\n\n", mb / reader >= 50 ? "met" : "missed");
  }
  {
    const trelvo::test::PackedMember sheet = coloured_rows(coloured);
    const QByteArray file = workbook_around(sheet);
    const double mb = static_cast<double>(sheet.size) / 1e6;
    const double zlib = inflate_seconds(sheet.body, sheet.size);
    const double reader = reader_seconds(file, 1, failures);
    std::printf("LibreOffice's coloured rows: %d rows x 1024 formatted cells, %.1f MB of XML, %.1f MB deflated\n",
                coloured, mb, static_cast<double>(sheet.body.size()) / 1e6);
    std::printf("%-34s %7.2f s %8.1f MB/s\n", "zlib inflating the sheet", zlib, mb / zlib);
    std::printf("%-34s %7.2f s %8.1f MB/s  (%.1f x zlib's time)\n", "XlsxReader::readSheet", reader, mb / reader,
                reader / zlib);
    std::printf("goal: the reader within 12 x zlib's time: %s\n", reader > 0 && reader <= 12 * zlib ? "met" : "missed");
  }
  return failures == 0 ? 0 : 1;
}
