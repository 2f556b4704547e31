// Workbooks shaped as LibreOffice writes what its users keep, generated here
// at the sizes that matter and deflated as the program deflates (zlib's
// level 6): each loads whole at its values' size with the reader's real
// limits. LibreOffice writes each text that mixes Chinese with digits,
// Latin letters or ASCII punctuation as rich text, one run a script with its
// font, so an ordinary label column holds some 19 elements a label in the
// shared strings, which the reader takes when the workbook opens, before
// any value; and a text repeated in every row compresses some 200 times.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "common/zipwriter.h"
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

}  // namespace
