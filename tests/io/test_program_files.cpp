// Workbooks written by LibreOffice Calc and Gnumeric (tests/data/io/programs,
// made by its make_files.py): the texts of their cells, error formulas
// included, as the readers give them; and sheets of many formula rows shaped
// as those programs write them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

#include "common/zipwriter.h"
#include "sheetgrid/io/xls.h"
#include "sheetgrid/io/xlsx.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using trelvo::io::Table;

namespace {

QString program_file(const char* name) {
  return QString::fromLocal8Bit(qgetenv("TRELVO_SOURCE_DIR")) + QStringLiteral("/tests/data/io/programs/") +
         QLatin1String(name);
}

Table read_table(const char* file, int sheet) {
  const QString path = program_file(file);
  if (path.endsWith(QLatin1String(".xls"))) return trelvo::io::XlsReader(path).readSheet(sheet);
  return trelvo::io::XlsxReader(path).readSheet(sheet);
}

struct ProgramCell {
  const char* name;
  const char* file;
  int sheet;
  int row;
  int col;
  QString text;
};
void PrintTo(const ProgramCell& c, std::ostream* os) { *os << c.name; }

class ProgramFiles : public testing::TestWithParam<ProgramCell> {};

TEST_P(ProgramFiles, CellGivesItsText) {
  const ProgramCell& c = GetParam();
  const Table t = read_table(c.file, c.sheet);
  ASSERT_LT(c.row, static_cast<int>(t.dense_rows().size()));
  const auto row = t.dense_rows()[static_cast<std::size_t>(c.row)];
  ASSERT_LT(c.col, static_cast<int>(row.size()));
  ASSERT_TRUE(row[static_cast<std::size_t>(c.col)].has_value());
  EXPECT_EQ(*row[static_cast<std::size_t>(c.col)], c.text);
}

const ProgramCell kCells[] = {
    {"LibreOfficeXlsxInteger", "libreoffice.xlsx", 0, 0, 0, "3"},
    {"LibreOfficeXlsxFraction", "libreoffice.xlsx", 0, 0, 2, "2.5"},
    {"LibreOfficeXlsxSmall", "libreoffice.xlsx", 0, 0, 4, "1e-05"},
    {"LibreOfficeXlsxPercent", "libreoffice.xlsx", 0, 0, 7, "0.25"},
    {"LibreOfficeXlsxTrue", "libreoffice.xlsx", 0, 2, 0, "True"},
    {"LibreOfficeXlsxDate", "libreoffice.xlsx", 0, 3, 0, "2024-03-01 00:00:00"},
    {"LibreOfficeXlsxTime", "libreoffice.xlsx", 0, 3, 2, "06:07:08"},
    {"LibreOfficeXlsxDivZero", "libreoffice.xlsx", 0, 4, 0, "#DIV/0!"},
    {"LibreOfficeXlsxNotAvailable", "libreoffice.xlsx", 0, 4, 1, "#N/A"},
    {"LibreOfficeXlsxLiteralEscape", "libreoffice.xlsx", 0, 1, 5, "a_x000D_b"},
    {"LibreOfficeXlsxCarriageReturn", "libreoffice.xlsx", 0, 1, 7, "a\rb"},
    {"LibreOfficeXlsxStringResult", "libreoffice.xlsx", 0, 6, 2, "ab"},
    {"LibreOfficeXlsxConditionalFormatKeepsNumber", "libreoffice.xlsx", 0, 8, 0, "2.5"},
    {"LibreOfficeXlsxSecondSheet", "libreoffice.xlsx", 1, 1, 2, "#DIV/0!"},
    {"LibreOfficeXlsFloat", "libreoffice.xls", 0, 0, 0, "3.0"},
    {"LibreOfficeXlsTrue", "libreoffice.xls", 0, 2, 0, "1"},
    {"LibreOfficeXlsDateIsDayNumber", "libreoffice.xls", 0, 3, 0, "45352.0"},
    {"LibreOfficeXlsDivZero", "libreoffice.xls", 0, 4, 0, "#DIV/0!"},
    {"LibreOfficeXlsNotAvailable", "libreoffice.xls", 0, 4, 1, "#N/A"},
    {"LibreOfficeXlsValue", "libreoffice.xls", 0, 4, 2, "#VALUE!"},
    {"LibreOfficeXlsName", "libreoffice.xls", 0, 4, 4, "#NAME?"},
    {"LibreOfficeXlsRef", "libreoffice.xls", 0, 4, 5, "#REF!"},
    {"LibreOfficeXlsLiteralEscape", "libreoffice.xls", 0, 1, 5, "a_x000D_b"},
    {"LibreOfficeXlsCarriageReturn", "libreoffice.xls", 0, 1, 7, "a\rb"},
    {"GnumericXlsxInlineEscapeDecoded", "gnumeric.xlsx", 0, 1, 5, "a_x000D_b"},
    {"GnumericXlsxNum", "gnumeric.xlsx", 0, 4, 2, "#NUM!"},
    {"GnumericXlsxNull", "gnumeric.xlsx", 0, 4, 6, "#NULL!"},
    {"GnumericXlsNum", "gnumeric.xls", 0, 4, 2, "#NUM!"},
    {"GnumericXlsNull", "gnumeric.xls", 0, 4, 6, "#NULL!"},
    {"GnumericXlsSecondSheet", "gnumeric.xls", 1, 1, 2, "#DIV/0!"},
};

INSTANTIATE_TEST_SUITE_P(Cells, ProgramFiles, testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramWorkbooks, SecondSheetIsActive) {
  for (const char* file : {"libreoffice.xlsx", "gnumeric.xlsx"}) {
    const trelvo::io::XlsxReader reader(program_file(file));
    EXPECT_EQ(reader.sheetNames(), (QStringList{"Values", "Second"})) << file;
    EXPECT_EQ(reader.activeSheet(), 1) << file;
  }
}

// Tall formula sheets as the programs write them. Gnumeric puts every
// element on its own indented line (some 32 blanks a cell) and LibreOffice
// none; both write each formula in full beside its result, which the reader
// passes over. A fixed total of passed-over characters refused such sheets
// from some 550,000 rows on; the part pays for them with the bytes it takes
// in the archive. The sheets here are a hundredth as tall, read with the
// base of each part scaled down as much.

const QByteArray kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// With `shares` false each part has its base alone, one fixed total.
trelvo::io::XmlAllowance scaled_allowance(bool shares = true) {
  trelvo::io::XmlAllowance a;
  for (trelvo::io::XmlFloor* f : {&a.sheet_floor, &a.shared_strings_floor, &a.styles_floor}) {
    f->elements /= 100;
    f->markup /= 100;
  }
  a.base_elements /= 100;
  a.base_markup /= 100;
  a.description_elements /= 100;
  a.description_passed_over /= 100;
  if (!shares) a.elements_per_compressed_byte = a.markup_per_compressed_byte = 0;
  return a;
}

// The formula of row `r` as stored in the XML (escaped).
using Formula = std::function<QByteArray(const QByteArray& r)>;

QByteArray if_formula(const QByteArray& r) {
  return "IF(A" + r + "&gt;0,3*SIN(A" + r + ")+0.5*COS(A" + r + "/2),0)";
}

// A formula of 200 characters (once "&gt;" reads as ">") on the row's A cell.
QByteArray long_formula(const QByteArray& r) {
  constexpr qsizetype kLength = 200;
  const QByteArray head = "IF(A" + r + ">0,";
  const QByteArray tail = ",0)";
  QByteArray sum;
  for (int k = 1;; ++k) {
    const QByteArray term = (k > 1 ? "+" : "") + QByteArray::number(k) + "*SIN(A" + r + "/" + QByteArray::number(k) + ")";
    if (head.size() + sum.size() + term.size() + tail.size() + 2 > kLength) break;
    sum += term;
  }
  sum += "+" + QByteArray(kLength - head.size() - sum.size() - tail.size() - 1, '0');
  return QByteArray(head).replace(">", "&gt;") + sum + tail;
}

QByteArray gnumeric_sheet(int rows, const Formula& formula) {
  const QByteArray n = QByteArray::number(rows);
  QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" +
                   kRelNs +
                   "\" xmlns:gnmx=\"http://www.gnumeric.org/ext/spreadsheetml\">\n"
                   "  <sheetPr>\n    <pageSetUpPr fitToPage=\"0\"/>\n  </sheetPr>\n"
                   "  <dimension ref=\"A1:B" + n + "\"/>\n"
                   "  <sheetViews>\n    <sheetView workbookViewId=\"0\" tabSelected=\"1\">\n"
                   "      <selection activeCell=\"A1\" sqref=\"A1\"/>\n    </sheetView>\n  </sheetViews>\n"
                   "  <sheetFormatPr defaultColWidth=\"60.75\" defaultRowHeight=\"15\"/>\n"
                   "  <cols>\n    <col min=\"1\" max=\"16384\" style=\"1\" width=\"11.570733173076924\"/>\n  </cols>\n"
                   "  <sheetData>\n";
  for (int i = 1; i <= rows; ++i) {
    const QByteArray r = QByteArray::number(i);
    out += "    <row r=\"" + r + "\" spans=\"1:2\">\n      <c r=\"A" + r + "\">\n        <v>" + r +
           "</v>\n      </c>\n      <c r=\"B" + r + "\">\n        <f>" + formula(r) +
           "</f>\n        <v>0.50299993700000132711</v>\n      </c>\n    </row>\n";
  }
  return out +
         "  </sheetData>\n  <printOptions/>\n"
         "  <pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>\n"
         "  <headerFooter>\n    <oddHeader></oddHeader>\n    <oddFooter></oddFooter>\n  </headerFooter>\n"
         "</worksheet>\n";
}

QByteArray libreoffice_sheet(int rows, const Formula& formula) {
  QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMainNs +
                   "\" xmlns:r=\"" + kRelNs + "\"><dimension ref=\"A1:B" + QByteArray::number(rows) +
                   "\"/><sheetData>";
  for (int i = 1; i <= rows; ++i) {
    const QByteArray r = QByteArray::number(i);
    out += "<row r=\"" + r +
           "\" customFormat=\"false\" ht=\"15\" hidden=\"false\" customHeight=\"false\" outlineLevel=\"0\" "
           "collapsed=\"false\"><c r=\"A" + r + "\" s=\"0\" t=\"n\"><v>" + r + "</v></c><c r=\"B" + r +
           "\" s=\"0\" t=\"n\"><f aca=\"false\">" + formula(r) + "</f><v>0.502999937000001</v></c></row>";
  }
  return out + "</sheetData></worksheet>";
}

// The sheet in a workbook whose other parts are indented as Gnumeric writes them.
QByteArray program_workbook(const QByteArray& sheet) {
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  return trelvo::test::zip_archive({
      {"[Content_Types].xml",
       head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
              "  <Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\n"
              "  <Override PartName=\"/xl/worksheets/sheet1.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>\n"
              "</Types>\n"},
      {"xl/workbook.xml", head + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                              "\">\n  <bookViews>\n    <workbookView activeTab=\"0\"/>\n  </bookViews>\n"
                              "  <sheets>\n    <sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>\n  </sheets>\n"
                              "</workbook>\n"},
      {"xl/_rels/workbook.xml.rels",
       head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
              "  <Relationship Id=\"rId1\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>\n"
              "</Relationships>\n"},
      {"xl/worksheets/sheet1.xml", sheet},
  });
}

struct TallSheet {
  const char* name;
  std::function<QByteArray(int, const Formula&)> sheet;
  Formula formula;
  int rows;
};
void PrintTo(const TallSheet& c, std::ostream* os) { *os << c.name; }

class TallFormulaSheets : public testing::TestWithParam<TallSheet> {};

TEST_P(TallFormulaSheets, LoadWhole) {
  const TallSheet& c = GetParam();
  const QByteArray file = program_workbook(c.sheet(c.rows, c.formula));
  const Table t = trelvo::io::XlsxReader(file, trelvo::limits::kMaxDecompressedBytes, scaled_allowance()).readSheet(0);
  EXPECT_EQ(t.height, c.rows);
  EXPECT_EQ(t.width, 2);
  EXPECT_EQ(t.cells.size(), 2u * static_cast<std::size_t>(c.rows));
  EXPECT_EQ(t.at(c.rows - 1, 0), QString::number(c.rows));
  EXPECT_TRUE(t.at(c.rows - 1, 1).has_value());
  // Past what one fixed total allows: without a share for each byte the
  // part takes in the archive the same workbook is refused.
  EXPECT_THROW(trelvo::io::XlsxReader(file, trelvo::limits::kMaxDecompressedBytes, scaled_allowance(false)).readSheet(0),
               trelvo::io::IoError);
}

const TallSheet kTallSheets[] = {
    {"GnumericIfFormula", gnumeric_sheet, if_formula, 8'100},
    {"GnumericFormulaOf200Characters", gnumeric_sheet, long_formula, 10'000},
    {"LibreOfficeFormulaOf200Characters", libreoffice_sheet, long_formula, 10'000},
};

INSTANTIATE_TEST_SUITE_P(Shapes, TallFormulaSheets, testing::ValuesIn(kTallSheets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TallFormulaSheets, LongFormulaHas200Characters) {
  EXPECT_EQ(long_formula("1").replace("&gt;", ">").size(), 200);
  EXPECT_EQ(long_formula("1048576").replace("&gt;", ">").size(), 200);
}

// Workbooks as they arrive from elsewhere: the programs' files and a save of
// this program's, as bytes.
struct SourceWorkbook {
  const char* name;
  std::function<QByteArray()> bytes;
};
void PrintTo(const SourceWorkbook& w, std::ostream* os) { *os << w.name; }

QByteArray file_bytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
  return file.readAll();
}

QByteArray own_save() {
  QTemporaryDir dir;
  const QString path = dir.filePath("own.xlsx");
  trelvo::io::write_xlsx(path, {{"x", "", "3"},
                                {" ", "=A1*2", "2.50"},
                                {"", QStringLiteral("中文"), "line\nbreak"}});
  return file_bytes(path);
}

const SourceWorkbook kSources[] = {
    {"LibreOffice", [] { return file_bytes(program_file("libreoffice.xlsx")); }},
    {"Gnumeric", [] { return file_bytes(program_file("gnumeric.xlsx")); }},
    {"Openpyxl",
     [] {
       return file_bytes(QString::fromLocal8Bit(qgetenv("TRELVO_SOURCE_DIR")) +
                         QStringLiteral("/tests/data/io/openpyxl_values.xlsx"));
     }},
    {"OwnSave", own_save},
};

// The archive with an archive comment of `stated` bytes, of which `comment`
// is written. The archive must have none.
QByteArray with_comment(QByteArray archive, const QByteArray& comment, qsizetype stated) {
  EXPECT_TRUE(archive.endsWith(QByteArray(2, '\0')) && archive.mid(archive.size() - 22, 4) == "PK\x05\x06");
  archive[archive.size() - 2] = static_cast<char>(stated & 0xFF);
  archive[archive.size() - 1] = static_cast<char>(stated >> 8);
  return archive + comment;
}

QByteArray with_comment(const QByteArray& archive, const QByteArray& comment) {
  return with_comment(archive, comment, comment.size());
}

// What a load gives of every sheet: its list, its active sheet, and each
// sheet's name, extent and cells.
std::vector<std::string> workbook_cells(const QByteArray& file) {
  const trelvo::io::XlsxReader reader(file);
  std::vector<std::string> out{reader.sheetNames().join(QLatin1Char('|')).toStdString(),
                               "active " + std::to_string(reader.activeSheet())};
  for (int s = 0; s < reader.sheetNames().size(); ++s) {
    const Table t = reader.readSheet(s);
    out.push_back(t.sheet_name.toStdString() + " " + std::to_string(t.height) + "x" + std::to_string(t.width));
    for (const trelvo::io::Cell& c : t.cells) {
      out.push_back(std::to_string(c.row) + "," + std::to_string(c.col) + " " + c.text.toStdString());
    }
  }
  return out;
}

// Bytes after a workbook's archive, which a web server that prints a line
// end after a download, or padding, leaves there.
struct Trailer {
  const char* name;
  std::function<QByteArray(const QByteArray&)> file;
};
void PrintTo(const Trailer& t, std::ostream* os) { *os << t.name; }

QByteArray web_page() {
  QByteArray page = "<!DOCTYPE html>\n<html><head><title>Download</title></head><body>\n";
  for (int i = 0; page.size() < 2'980; ++i) page += "<p>Line " + QByteArray::number(i) + " of the page.</p>\n";
  return page + "</body></html>\n";
}

const Trailer kTrailers[] = {
    {"Newline", [](const QByteArray& a) { return a + "\n"; }},
    {"CrLf", [](const QByteArray& a) { return a + "\r\n"; }},
    {"ThreeBlanks", [](const QByteArray& a) { return a + "   "; }},
    {"ZeroBlockOf512", [](const QByteArray& a) { return a + QByteArray(512, '\0'); }},
    {"WebPageOf3000", [](const QByteArray& a) { return a + web_page(); }},
    {"CommentThenNewline", [](const QByteArray& a) { return with_comment(a, "Exported for download") + "\n"; }},
    // A comment said to be longer than what is left of the file.
    {"CommentCutShort", [](const QByteArray& a) { return with_comment(a, "Exported", 40); }},
    // The record's signature inside a comment that ends at the file's end.
    {"CommentHoldingTheSignature",
     [](const QByteArray& a) { return with_comment(a, "PK\x05\x06" + QByteArray(30, 'x')); }},
};

class StrayBytes : public testing::TestWithParam<std::tuple<SourceWorkbook, Trailer>> {};

// The workbook loads as it does without them, every sheet and every cell.
TEST_P(StrayBytes, LoadAsTheWorkbookWithout) {
  const QByteArray archive = std::get<0>(GetParam()).bytes();
  const std::vector<std::string> expected = workbook_cells(archive);
  ASSERT_GT(expected.size(), 3u);
  try {
    EXPECT_EQ(workbook_cells(std::get<1>(GetParam()).file(archive)), expected);
  } catch (const trelvo::io::IoError& e) {
    FAIL() << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Workbooks, StrayBytes, testing::Combine(testing::ValuesIn(kSources), testing::ValuesIn(kTrailers)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// What is not an archive stays refused, stray bytes after it or not.
class NotAnArchive : public testing::TestWithParam<Trailer> {};

TEST_P(NotAnArchive, Refused) {
  const QByteArray file = GetParam().file(file_bytes(program_file("libreoffice.xlsx")));
  try {
    trelvo::io::XlsxReader reader(file);
    FAIL() << "opened";
  } catch (const trelvo::io::IoError& e) {
    EXPECT_STREQ(e.what(), "File is not a zip file");
  }
}

const Trailer kNotArchives[] = {
    // Bytes before the first member, the offsets not moved by as many.
    {"PrefixWithUnadjustedOffsets", [](const QByteArray& a) { return QByteArray(100, 'x') + a; }},
    {"PrefixWithUnadjustedOffsetsThenNewline", [](const QByteArray& a) { return QByteArray(100, 'x') + a + "\n"; }},
    {"EndRecordCutShort", [](const QByteArray& a) { return a.chopped(1); }},
    {"EndRecordCutShortThenNewline", [](const QByteArray& a) { return a.chopped(5) + "\n"; }},
    // The last signature is taken, and its record is not whole.
    {"SignatureAfterTheArchive", [](const QByteArray& a) { return a + "PK\x05\x06"; }},
    // The last signature is taken, and its record points nowhere.
    {"SignatureInACommentThenNewline",
     [](const QByteArray& a) { return with_comment(a, "PK\x05\x06" + QByteArray(30, 'x')) + "\n"; }},
};

INSTANTIATE_TEST_SUITE_P(Files, NotAnArchive, testing::ValuesIn(kNotArchives),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
