// Workbooks shaped as LibreOffice writes what its users keep, generated here
// at the sizes that matter and deflated as the program deflates (zlib's
// level 6): each loads whole at its values' size with the reader's real
// limits. LibreOffice writes each text that mixes Chinese with digits,
// Latin letters or ASCII punctuation as rich text, one run a script with its
// font, so an ordinary label column holds some 19 elements a label in the
// shared strings, which the reader takes when the workbook opens, before
// any value; and a text repeated in every row compresses some 200 times.
// Then sheets written in the plainest form (rows and cells without their
// optional references, as some writers leave them out), which deflate about
// 1,000 times at every level, up to the largest grid a load fills, and
// styles of many equal entries.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <functional>
#include <vector>

#include "common/zipwriter.h"
#include "fitcore/limits.h"
#include "sheetgrid/io/xlsx.h"

using trelvo::io::Table;

namespace {

const QByteArray kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray kCjkFont = "Noto Sans CJK SC";
const QByteArray kLatinFont = "Arial";

// One run of a rich text as LibreOffice writes it, with its font and `extra`
// properties (bold, italic, colour, underline) before the size.
QByteArray run(const QByteArray& text, const QByteArray& font, const QByteArray& extra = {}) {
  return "<r><rPr>" + extra + "<sz val=\"10\"/><rFont val=\"" + font +
         "\"/><family val=\"2\"/></rPr>"
         "<t xml:space=\"preserve\">" +
         text + "</t></r>";
}

// A label of three scripts: Chinese, then digits and ASCII punctuation, then
// Chinese again (样品-000123-的一), as its three runs and as the text read.
struct Label {
  QByteArray runs;
  QString text;
};
Label three_scripts(const QByteArray& head, const QByteArray& digits, const QByteArray& tail) {
  return {run(head, kCjkFont) + run(digits, kLatinFont) + run(tail, kCjkFont), QString::fromUtf8(head + digits + tail)};
}

// A LibreOffice sheet: row i holds x = i and y = 2.5 i in A and B when
// `numbers`, and the shared string `first + i - 1` in the next column when
// `strings`.
QByteArray lo_sheet(int rows, bool numbers, bool strings, int first = 0) {
  QByteArray out = kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                   "\"><sheetPr filterMode=\"false\">"
                   "<pageSetUpPr fitToPage=\"false\"/></sheetPr><dimension ref=\"A1:C" +
                   QByteArray::number(rows) +
                   "\"/><sheetViews><sheetView showFormulas=\"false\" showGridLines=\"true\" workbookViewId=\"0\">"
                   "<selection pane=\"topLeft\" activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews>"
                   "<sheetFormatPr defaultColWidth=\"11.53515625\" defaultRowHeight=\"12.8\"/><sheetData>";
  out.reserve(rows * 260);
  for (int i = 1; i <= rows; ++i) {
    const QByteArray r = QByteArray::number(i);
    out += "<row r=\"" + r +
           "\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
           "outlineLevel=\"0\" collapsed=\"false\">";
    QByteArray col = "A";
    if (numbers) {
      out += "<c r=\"A" + r + "\" s=\"0\" t=\"n\"><v>" + r + "</v></c><c r=\"B" + r + "\" s=\"0\" t=\"n\"><v>" +
             QByteArray::number(i * 2.5) + "</v></c>";
      col = "C";
    }
    if (strings) out += "<c r=\"" + col + r + "\" s=\"0\" t=\"s\"><v>" + QByteArray::number(first + i - 1) + "</v></c>";
    out += "</row>";
  }
  return out +
         "</sheetData><pageMargins left=\"0.7875\" right=\"0.7875\" top=\"1.05277777777778\" "
         "bottom=\"1.05277777777778\" header=\"0.7875\" footer=\"0.7875\"/></worksheet>";
}

// LibreOffice's workbook of the given sheets ("Sheet1", "Sheet2", ...) and
// shared strings (the <si> elements, `count` of them), every member deflated.
QByteArray lo_workbook(const std::vector<QByteArray>& sheets, const QByteArray& strings, int count) {
  QByteArray types =
      kHead +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  QByteArray book = kHead + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                    "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
  QByteArray rels = kHead +
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"" +
                    kRelNs +
                    "/styles\" Target=\"styles.xml\"/>"
                    "<Relationship Id=\"rId2\" Type=\"" +
                    kRelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  std::vector<trelvo::test::ZipMember> members;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const QByteArray n = QByteArray::number(static_cast<int>(i) + 1);
    const QByteArray id = "rId" + QByteArray::number(static_cast<int>(i) + 3);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    book += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" state=\"visible\" r:id=\"" + id + "\"/>";
    rels +=
        "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    members.push_back({"xl/worksheets/sheet" + n + ".xml", sheets[i], true});
  }
  const QByteArray styles =
      kHead + "<styleSheet xmlns=\"" + kMainNs +
      "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"General\"/>"
      "</numFmts><fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border "
      "diagonalUp=\"false\" diagonalDown=\"false\"><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellXfs count=\"1\"><xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"false\" "
      "applyBorder=\"false\" applyAlignment=\"false\" applyProtection=\"false\"/></cellXfs></styleSheet>";
  members.push_back({"[Content_Types].xml", types + "</Types>", true});
  members.push_back({"xl/workbook.xml", book + "</sheets></workbook>", true});
  members.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>", true});
  members.push_back({"xl/styles.xml", styles, true});
  members.push_back({"xl/sharedStrings.xml",
                     kHead + "<sst xmlns=\"" + kMainNs + "\" count=\"" + QByteArray::number(count) +
                         "\" uniqueCount=\"" + QByteArray::number(count) + "\">" + strings + "</sst>",
                     true});
  return trelvo::test::zip_archive(members);
}

// 5,000 Chinese characters, the same on every call.
QByteArray chinese_text() {
  QString out;
  quint32 state = 12345;
  for (int i = 0; i < 5'000; ++i) {
    state = state * 1103515245u + 12345u;
    out.append(QChar(static_cast<char16_t>(0x4E00 + (state >> 16) % 20'000)));
  }
  return out.toUtf8();
}

// What a case makes: the workbook, the sheet to read, and what must be read:
// the table's height and width and the texts at a few places.
struct Expected {
  int row, col;
  QString text;
};
struct Made {
  QByteArray file;
  int sheet = 0;
  int height = 0, width = 0;
  std::vector<Expected> cells;
};
struct Shape {
  const char* name;
  std::function<Made()> make;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// x, y and a rich label `labels(i)` in each of `rows` rows.
Made labelled_rows(int rows, const std::function<Label(int)>& labels) {
  QByteArray strings;
  strings.reserve(rows * 360);
  QString last;
  for (int i = 1; i <= rows; ++i) {
    const Label l = labels(i);
    strings += "<si>" + l.runs + "</si>";
    last = l.text;
  }
  return {lo_workbook({lo_sheet(rows, true, true)}, strings, rows),
          0,
          rows,
          3,
          {{0, 2, labels(1).text}, {rows - 1, 0, QString::number(rows)}, {rows - 1, 2, last}}};
}

const Shape kShapes[] = {
    // 150,000 labels: 2.9 M elements of shared strings in 0.5 MB.
    {"RichTextLabelsOfThreeScripts",
     [] {
       return labelled_rows(150'000, [](int i) {
         return three_scripts("样品", "-" + QByteArray::number(i).rightJustified(6, '0') + "-", "的一");
       });
     }},
    // The first sheet of 100 x, y rows; the second, 500,000 labels, whose
    // shared strings the workbook reads when it opens.
    {"SecondSheetsLabels",
     [] {
       QByteArray strings;
       strings.reserve(500'000 * 360);
       for (int i = 1; i <= 500'000; ++i) {
         strings += "<si>" +
                    three_scripts("客户", "-" + QByteArray::number(i).rightJustified(7, '0') + "-", "的地址").runs +
                    "</si>";
       }
       return Made{lo_workbook({lo_sheet(100, true, false), lo_sheet(500'000, false, true)}, strings, 500'000),
                   0,
                   100,
                   2,
                   {{99, 1, QStringLiteral("250")}}};
     }},
    // Rich-text cells: bold, red italic and underlined runs.
    {"RichTextCells",
     [] {
       return labelled_rows(60'000, [](int i) {
         const QByteArray n = QByteArray::number(i);
         const QByteArray three = QByteArray::number(3 * i);
         return Label{run("w" + n, kLatinFont, "<b val=\"true\"/>") + run(" alpha ", kLatinFont) +
                          run(three, kLatinFont, "<i val=\"true\"/><color rgb=\"FFFF0000\"/>") + run(" ", kLatinFont) +
                          run("中文 ", kCjkFont) + run("beta", kLatinFont, "<u val=\"single\"/>"),
                      QString::fromUtf8("w" + n + " alpha " + three + " 中文 beta")};
       });
     }},
    // 20,000 rows of the same 5,000 characters after the row's own words:
    // 301 MB of shared strings in 2.2 MB.
    {"LongRepeatedText",
     [] {
       const QByteArray text = chinese_text();
       return labelled_rows(20'000, [&text](int i) {
         const QByteArray t = "记录 " + QByteArray::number(i) + "：" + text;
         return Label{"<t xml:space=\"preserve\">" + t + "</t>", QString::fromUtf8(t)};
       });
     }},
};

// A member deflated at zlib's `level`.
trelvo::test::PackedMember deflated_at(const QByteArray& name, const QByteArray& data, int level) {
  const auto crc = static_cast<std::uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
  return {name, trelvo::test::zipdetail::raw_deflate(data, level), crc, static_cast<std::uint32_t>(data.size())};
}

// A workbook of one sheet of `rows` (its <sheetData> content), with shared
// strings and styles when given, every part deflated at `level`.
QByteArray plain_workbook(const QByteArray& rows, int level, const QByteArray& strings = {},
                          const QByteArray& styles = {}) {
  QByteArray types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  if (!strings.isEmpty()) {
    types += "<Override PartName=\"/xl/sharedStrings.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  }
  std::vector<trelvo::test::PackedMember> members = {
      deflated_at("[Content_Types].xml", types + "</Types>", level),
      deflated_at("xl/workbook.xml",
                  "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                      "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
                  level),
      deflated_at("xl/_rels/workbook.xml.rels",
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" +
                      kRelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>",
                  level),
      deflated_at("xl/worksheets/sheet1.xml",
                  "<worksheet xmlns=\"" + kMainNs + "\"><sheetData>" + rows + "</sheetData></worksheet>", level)};
  if (!strings.isEmpty()) {
    members.push_back(deflated_at("xl/sharedStrings.xml", "<sst xmlns=\"" + kMainNs + "\">" + strings + "</sst>", level));
  }
  if (!styles.isEmpty()) members.push_back(deflated_at("xl/styles.xml", styles, level));
  return trelvo::test::zip_archive({}, members);
}

// `rows` rows of `per_row` cells `cell`, without references; the first
// `longer` rows hold one cell more.
QByteArray equal_rows(qint64 rows, int per_row, const QByteArray& cell, qint64 longer = 0) {
  const QByteArray row = "<row>" + cell.repeated(per_row) + "</row>";
  const QByteArray long_row = "<row>" + cell.repeated(per_row + 1) + "</row>";
  return long_row.repeated(longer) + row.repeated(rows - longer);
}

// `rows` rows of `per_row` numbers `number` without references, at `level`.
Made equal_numbers(qint64 rows, int per_row, const QByteArray& number, int level, const QString& text) {
  const auto n = static_cast<int>(rows);
  return {plain_workbook(equal_rows(rows, per_row, "<c><v>" + number + "</v></c>"), level),
          0,
          n,
          per_row,
          {{0, 0, text}, {n - 1, per_row - 1, text}}};
}

// The largest grid a load fills, kMaxFilledCells cells in kMaxRows rows
// (two a row, three in the first rows), each cell written `cell`.
Made largest_grid(const QByteArray& cell, const QString& text, const QByteArray& strings = {}) {
  const qint64 rows = trelvo::limits::kMaxRows;
  const qint64 longer = trelvo::limits::kMaxFilledCells - 2 * rows;
  return {plain_workbook(equal_rows(rows, 2, cell, longer), 6, strings),
          0,
          static_cast<int>(rows),
          3,
          {{0, 0, text}, {0, 2, text}, {static_cast<int>(rows) - 1, 1, text}}};
}

// LibreOffice's styles with `count` equal cell styles, each with its
// alignment and protection, as it writes a style given to many cells.
QByteArray libreoffice_styles(int count) {
  const QByteArray xf =
      "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"true\" applyBorder=\"true\" "
      "applyAlignment=\"true\" applyProtection=\"true\"><alignment horizontal=\"general\" vertical=\"bottom\" "
      "textRotation=\"0\" wrapText=\"false\" indent=\"0\" shrinkToFit=\"false\"/><protection locked=\"true\" "
      "hidden=\"false\"/></xf>";
  return kHead + "<styleSheet xmlns=\"" + kMainNs +
         "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"General\"/></numFmts>"
         "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font></fonts>"
         "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
         "<borders count=\"1\"><border diagonalUp=\"false\" diagonalDown=\"false\"><left/><right/><top/><bottom/>"
         "<diagonal/></border></borders><cellStyleXfs count=\"1\">" +
         xf + "</cellStyleXfs><cellXfs count=\"" + QByteArray::number(count) + "\">" + xf.repeated(count) +
         "</cellXfs></styleSheet>";
}

const Shape kPlainShapes[] = {
    {"SixtyThousandRowsOfOne", [] { return equal_numbers(60'000, 1, "1", 6, QStringLiteral("1")); }},
    {"TwoHundredThousandRowsOfTwoZeros", [] { return equal_numbers(200'000, 2, "0", 6, QStringLiteral("0")); }},
    {"HundredThousandRowsOfTenZeros", [] { return equal_numbers(100'000, 10, "0", 6, QStringLiteral("0")); }},
    {"EveryRowOfOnePointFiveAtLevel1",
     [] { return equal_numbers(trelvo::limits::kMaxRows, 1, "1.5", 1, QStringLiteral("1.5")); }},
    {"EveryRowOfOnePointFiveAtLevel6",
     [] { return equal_numbers(trelvo::limits::kMaxRows, 1, "1.5", 6, QStringLiteral("1.5")); }},
    {"EveryRowOfOnePointFiveAtLevel9",
     [] { return equal_numbers(trelvo::limits::kMaxRows, 1, "1.5", 9, QStringLiteral("1.5")); }},
    // The sheet's floor: the largest grid in each plainest form of a value.
    {"LargestGridOfTheLongestNumbers",
     [] {
       return largest_grid("<c><v>-2.2250738585072014e-308</v></c>", QStringLiteral("-2.2250738585072014e-308"));
     }},
    {"LargestGridOfInlineTexts",
     [] { return largest_grid("<c t=\"inlineStr\"><is><t>x</t></is></c>", QStringLiteral("x")); }},
    // The shared strings' floor too: a string for every cell.
    {"LargestGridOfSharedTexts",
     [] {
       const QByteArray strings = QByteArray("<si><t>x</t></si>").repeated(trelvo::limits::kMaxFilledCells);
       const QByteArray last = QByteArray::number(trelvo::limits::kMaxFilledCells - 1);
       return largest_grid("<c t=\"s\"><v>" + last + "</v></c>", QStringLiteral("x"), strings);
     }},
    // The styles' floor: every cell style the reader takes, equal, each as
    // spreadsheet programs write a style given to many cells (some 340
    // times smaller deflated).
    {"EveryCellStyleTheReaderTakes",
     [] {
       const QByteArray styles =
           "<styleSheet xmlns=\"" + kMainNs + "\"><cellXfs>" +
           QByteArray("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>")
               .repeated(static_cast<qsizetype>(trelvo::limits::kMaxXlsxCellStyles)) +
           "</cellXfs></styleSheet>";
       return Made{plain_workbook(equal_rows(3, 2, "<c s=\"999999\"><v>2</v></c>"), 6, {}, styles),
                   0,
                   3,
                   2,
                   {{2, 1, QStringLiteral("2")}}};
     }},
    // LibreOffice's 65,530 equal cell styles with their alignment and
    // protection (as for as many hyperlinks), 229 times smaller deflated.
    {"StylesOfManyEqualEntries",
     [] {
       return Made{plain_workbook(equal_rows(3, 2, "<c s=\"65529\"><v>2</v></c>"), 6, {}, libreoffice_styles(65'530)),
                   0,
                   3,
                   2,
                   {{2, 1, QStringLiteral("2")}}};
     }},
};

class ProgramShapes : public testing::TestWithParam<Shape> {};

TEST_P(ProgramShapes, LoadAtTheirValuesSize) {
  const Made m = GetParam().make();
  Table t;
  try {
    t = trelvo::io::XlsxReader(m.file).readSheet(m.sheet);
  } catch (const trelvo::io::IoError& e) {
    FAIL() << "refused: " << e.what();
  }
  EXPECT_EQ(t.height, m.height);
  EXPECT_EQ(t.width, m.width);
  for (const Expected& e : m.cells) EXPECT_EQ(t.at(e.row, e.col), e.text) << e.row << ", " << e.col;
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, ProgramShapes, testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Plain, ProgramShapes, testing::ValuesIn(kPlainShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
