// Workbooks whose XML or styles would make a naive reader slow or large: each
// ends in a table or in IoError, whichever the table below says, and the
// reader keeps working on the parts it is given (UTF-16 parts included).
#include <gtest/gtest.h>

#include <algorithm>

#include <QByteArray>
#include <QString>
#include <functional>

#include <QtEndian>
#include <zlib.h>

#include "common/workbookparts.h"
#include "common/zipwriter.h"
#include "fitcore/limits.h"
#include "sheetgrid/io/exceldate.h"
#include "sheetgrid/io/xlsx.h"
#include "sheetgrid/io/zipreader.h"

using trelvo::io::IoError;
using trelvo::io::Table;
using trelvo::io::XlsxReader;
namespace limits = trelvo::limits;

namespace {

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A zip archive of stored members.
QByteArray zip(const std::vector<std::pair<QByteArray, QByteArray>>& members) {
  std::vector<trelvo::test::ZipMember> stored;
  for (const auto& [name, data] : members) stored.push_back({name, data});
  return trelvo::test::zip_archive(stored);
}

// A one-sheet workbook with the given sheet part and styles part (none when
// empty).
QByteArray workbook(const QByteArray& sheet, const QByteArray& styles = {}) {
  std::vector<std::pair<QByteArray, QByteArray>> members = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
      {"xl/workbook.xml", QByteArray("<workbook xmlns=\"") + kMain +
                              "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet}};
  if (!styles.isEmpty()) members.emplace_back("xl/styles.xml", styles);
  return zip(members);
}

using trelvo::test::Run;

const QByteArray kWorkbookHead = QByteArray("<workbook xmlns=\"") + kMain +
                                 "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                 "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
const QByteArray kSheetHead = QByteArray("<worksheet xmlns=\"") + kMain + "\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// A one-sheet workbook as workbook() makes it, with one part (the sheet,
// "xl/styles.xml" or "xl/workbook.xml") made of `runs` instead and deflated
// as it is made: hundreds of megabytes of XML in a file of some hundred
// kilobytes, as an attacker would send it.
QByteArray deflated_workbook(const std::vector<Run>& runs, const QByteArray& part = "xl/worksheets/sheet1.xml") {
  std::vector<trelvo::test::ZipMember> members = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"}};
  if (part != "xl/workbook.xml") members.push_back({"xl/workbook.xml", kWorkbookHead + "</workbook>"});
  if (part != "xl/worksheets/sheet1.xml") {
    members.push_back(
        {"xl/worksheets/sheet1.xml", kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + kSheetTail});
  }
  return trelvo::test::zip_archive(members, {trelvo::test::deflated_runs(part, runs)});
}

// What a sheet may hold whatever it compresses to: its floor and base.
constexpr qint64 kSheetElements = limits::kXmlSheetFloorElements + limits::kXmlPartBaseElements;
constexpr qint64 kSheetMarkup = limits::kXmlSheetFloorMarkupBytes + limits::kXmlPartBaseMarkupBytes;
// Pieces of `bytes` enough to pass that markup by a half: a run repeated
// deflates some 1,000 times, so its share adds a quarter of what it holds.
qint64 over_the_sheets_markup(qint64 bytes) { return kSheetMarkup * 3 / 2 / bytes + 1; }

QByteArray sheet_of(const QByteArray& rows, const QByteArray& root_attributes = {}) {
  return QByteArray("<worksheet xmlns=\"") + kMain + "\"" + root_attributes + "><sheetData>" + rows +
         "</sheetData></worksheet>";
}

QByteArray styles_of(const QByteArray& format, int xf_count) {
  QByteArray xfs;
  for (int i = 0; i < xf_count; ++i) xfs += "<xf numFmtId=\"164\"/>";
  return QByteArray("<styleSheet xmlns=\"") + kMain + "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"" + format +
         "\"/></numFmts><cellXfs>" + xfs + "</cellXfs></styleSheet>";
}

QByteArray attributes(int count, const char* stem = "a") {
  QByteArray out;
  for (int i = 0; i < count; ++i) out += " " + QByteArray(stem) + QByteArray::number(i) + "=\"1\"";
  return out;
}

QByteArray namespaces(int count) {
  QByteArray out;
  for (int i = 0; i < count; ++i) out += " xmlns:n" + QByteArray::number(i) + "=\"urn:n" + QByteArray::number(i) + "\"";
  return out;
}

QByteArray nested(int depth) {
  return QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth);
}

// UTF-16 or UTF-32 code units of `utf8`, little- or big-endian, after a
// byte-order mark when `mark`.
QByteArray wide(const QByteArray& utf8, int width, bool big, bool mark = true) {
  const QList<uint> units = (mark ? QStringLiteral("\uFEFF") : QString()).append(QString::fromUtf8(utf8)).toUcs4();
  QByteArray out;
  for (const uint u : units) {
    for (int i = 0; i < width; ++i) {
      const int shift = 8 * (big ? width - 1 - i : i);
      out.append(static_cast<char>((u >> shift) & 0xFF));
    }
  }
  return out;
}

QByteArray utf16le(const QByteArray& utf8) { return wide(utf8, 2, false); }

// UTF-7 whose markup is one base64 run: not a single "<" byte.
QByteArray utf7(const QByteArray& utf8) {
  const QByteArray units = wide(utf8, 2, true, false);
  return "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+" + units.toBase64(QByteArray::OmitTrailingEquals) + "-";
}

// Elements nested in each other that declare `count` namespaces in all, ten
// to an element, and end again.
QByteArray nested_namespaces(int count) {
  QByteArray open, close;
  for (int i = 0; i < count; i += 10) {
    open += "<x";
    for (int j = i; j < std::min(count, i + 10); ++j) {
      open += " xmlns:n" + QByteArray::number(j) + "=\"urn:n" + QByteArray::number(j) + "\"";
    }
    open += ">";
    close += "</x>";
  }
  return open + close;
}

// The first row holds A1 = 1; `rows` is what follows it.
QByteArray sheet_after_a1(const QByteArray& rows) {
  return sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + rows);
}

QByteArray number_formats(int count, int length) {
  QByteArray formats;
  for (int i = 0; i < count; ++i) {
    formats += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\"" +
               QByteArray::number(i).rightJustified(length, '0') + "\"/>";
  }
  return QByteArray("<styleSheet xmlns=\"") + kMain + "\"><numFmts>" + formats +
         "</numFmts><cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>";
}

// A sheet of A1 = 1 with `after` between its data and its end.
QByteArray sheet_after_data(const QByteArray& after) {
  return kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" + after + "</worksheet>";
}

// A styles part of one cell style with `inside` before it.
QByteArray styles_holding(const QByteArray& inside) {
  return QByteArray("<styleSheet xmlns=\"") + kMain + "\">" + inside + "<cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>";
}

QByteArray letters(std::int64_t count, char c = 'n') { return QByteArray(static_cast<qsizetype>(count), c); }

// More would-be start tags than the nesting limit allows.
const std::string kOpens = [] {
  std::string out;
  for (int i = 0; i < 200; ++i) out += "<x>";
  return out;
}();

// The longest text a workbook cell stores.
const std::string kLongestText(static_cast<std::size_t>(limits::kMaxXlsxCellChars), 'x');

// One cell, A1, written `times` times with kLongestText.
QByteArray cell_written_over(std::int64_t times);

struct Case {
  const char* name;
  std::function<QByteArray()> file;
  const char* refusal;  // a part of the error text, or nullptr: the file loads
  const char* a1;       // A1's text when it loads
};

const Case kCases[] = {
    {"BracketFormatOverTheLengthLimit",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\" s=\"0\"><v>1</v></c></row>"),
                          styles_of(QByteArray(100'000, '['), 1)); },
     "number format is longer", nullptr},
    {"BracketFormatOnManyStylesIsPlain",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\" s=\"1999\"><v>1</v></c></row>"),
                          styles_of(QByteArray(4000, '[') + "0", 2000)); },
     nullptr, "1"},
    {"BracketFormatWithDateLetterIsDate",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\" s=\"0\"><v>1</v></c></row>"),
                          styles_of(QByteArray(4000, '[') + "yy", 1)); },
     nullptr, "1900-01-01 00:00:00"},
    {"TwentyThousandAttributesOnEachCell",
     [] {
       QByteArray rows = "<row r=\"1\">";
       for (int i = 0; i < 3; ++i) rows += "<c r=\"A1\"" + attributes(20'000) + "><v>1</v></c>";
       return workbook(sheet_of(rows + "</row>"));
     },
     "attributes", nullptr},
    {"AttributesAtTheLimit",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"" + attributes(limits::kMaxXmlAttributes - 1) +
                                   "><v>7</v></c></row>")); },
     nullptr, "7"},
    {"AttributesJustOverTheLimit",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"" + attributes(limits::kMaxXmlAttributes) +
                                   "><v>7</v></c></row>")); },
     "more than 64 attributes", nullptr},
    // A start tag is judged once the parser holds it whole; this one is
    // refused by its length before its declarations are counted.
    {"HundredThousandNamespacesOnTheRoot",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", namespaces(100'000))); },
     "tag, comment or processing instruction is longer", nullptr},
    {"ThousandNamespacesOnTheRoot",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", namespaces(1000))); },
     "attributes", nullptr},
    {"NamespacesPiledUpByNesting",
     [] {
       QByteArray open, close;
       for (int i = 0; i < 100; ++i) {
         open += "<x" + namespaces(10) + ">";
         close += "</x>";
       }
       return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + open + close));
     },
     "namespace declarations", nullptr},
    // The root's default namespace is one of those in scope.
    {"NamespacesInScopeAtTheLimit",
     [] { return workbook(sheet_after_a1(nested_namespaces(limits::kMaxXmlNamespaceDeclarations - 1))); },
     nullptr, "1"},
    {"NamespacesInScopeJustOverTheLimit",
     [] { return workbook(sheet_after_a1(nested_namespaces(limits::kMaxXmlNamespaceDeclarations))); },
     "More than 128 namespace declarations", nullptr},
    {"NamespaceOnEachOfManyCells",
     [] {
       QByteArray rows = "<row r=\"1\">";
       for (int i = 0; i < 20'000; ++i) rows += "<c xmlns:q=\"urn:q\" r=\"A1\"><v>5</v></c>";
       return workbook(sheet_of(rows + "</row>"));
     },
     nullptr, "5"},
    {"DeepNesting",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + nested(100'000))); },
     "nested more than", nullptr},
    {"NestingAtTheLimit",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + nested(limits::kMaxXmlDepth - 2))); },
     nullptr, "1"},
    {"NestingJustOverTheLimit",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + nested(limits::kMaxXmlDepth - 1))); },
     "nested more than 128", nullptr},
    {"BlanksBetweenTags",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray(3 << 20, ' '))); },
     "text between two tags", nullptr},
    {"CellTextOverTheLimit",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>" +
                                   QByteArray(limits::kMaxCellTextUnits + 1, 'x') + "</v></c></row>")); },
     "cell text is longer", nullptr},
    {"CellTextOverTheLimitInPieces",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>" +
                                   (QByteArray(1000, 'x') + "<!---->").repeated(200) + "</v></c></row>")); },
     "cell text is longer", nullptr},
    {"LongCommentOverTheMarkupLimit",
     [] { return workbook(sheet_of("<!--" + QByteArray(limits::kMaxXmlMarkup, 'x') + "-->")); },
     "comment", nullptr},
    // Names at their cap load; one byte more is refused at its tag, wherever
    // the part holds it.
    {"ElementNameAtTheCapAfterTheSheetData",
     [] { return workbook(sheet_after_data("<" + letters(limits::kMaxXmlNameBytes) + "/>")); }, nullptr, "1"},
    {"ElementNameOverTheCapAfterTheSheetData",
     [] { return workbook(sheet_after_data("<" + letters(limits::kMaxXmlNameBytes + 1) + "/>")); },
     "An element or attribute name is longer than 4096 bytes in 'xl/worksheets/sheet1.xml'", nullptr},
    {"ElementNameOverTheCapInTheSheetData",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><" + letters(limits::kMaxXmlNameBytes + 1) + "/>")); },
     "An element or attribute name is longer than 4096 bytes in 'xl/worksheets/sheet1.xml'", nullptr},
    {"ElementNameOverTheCapInTheStyles",
     [] { return workbook(sheet_after_data(""), styles_holding("<" + letters(limits::kMaxXmlNameBytes + 1) + "/>")); },
     "An element or attribute name is longer than 4096 bytes in 'xl/styles.xml'", nullptr},
    // The prefix is part of the name.
    {"PrefixedElementNameOverTheCap",
     [] { return workbook(sheet_after_data("<p:" + letters(limits::kMaxXmlNameBytes - 1) + " xmlns:p=\"urn:p\"/>")); },
     "An element or attribute name is longer than 4096 bytes", nullptr},
    {"AttributeNameAtTheCap",
     [] { return workbook(sheet_after_data("<a " + letters(limits::kMaxXmlNameBytes) + "=\"1\"/>")); }, nullptr, "1"},
    {"AttributeNameOverTheCap",
     [] { return workbook(sheet_after_data("<a " + letters(limits::kMaxXmlNameBytes + 1) + "=\"1\"/>")); },
     "An element or attribute name is longer than 4096 bytes", nullptr},
    {"DeclaredPrefixOverTheCap",
     [] { return workbook(sheet_after_data("<a xmlns:" + letters(limits::kMaxXmlNameBytes - 5) + "=\"urn:p\"/>")); },
     "An element or attribute name is longer than 4096 bytes", nullptr},
    {"NamespaceNameAtTheCap",
     [] { return workbook(sheet_after_data("<a xmlns:p=\"" + letters(limits::kMaxXmlNameBytes, 'u') + "\"/>")); },
     nullptr, "1"},
    {"NamespaceNameOverTheCap",
     [] { return workbook(sheet_after_data("<a xmlns:p=\"" + letters(limits::kMaxXmlNameBytes + 1, 'u') + "\"/>")); },
     "A namespace name is longer than 4096 bytes", nullptr},
    {"DefaultNamespaceNameOverTheCap",
     [] { return workbook(sheet_after_data("<a xmlns=\"" + letters(limits::kMaxXmlNameBytes + 1, 'u') + "\"/>")); },
     "A namespace name is longer than 4096 bytes", nullptr},
    {"Utf16SheetLoads",
     [] {
       QByteArray rows;
       for (int r = 1; r <= 300; ++r) rows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" + QByteArray::number(r) + "</v></c><c/></row>";
       return workbook(utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + sheet_of(rows)));
     },
     nullptr, "1"},
    {"Utf16SheetWithTooManyAttributes",
     [] { return workbook(utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                                  sheet_of("<row r=\"1\"><c r=\"A1\"" + attributes(300) + "><v>1</v></c></row>"))); },
     "attributes", nullptr},
    // Only UTF-8 and UTF-16 parts: the scan ahead of the parser reads these
    // two, and the parser decodes whatever the declaration names.
    {"Utf7MarkupWithoutALessThanByte",
     [] { return workbook(utf7(sheet_of("<row r=\"1\"><c r=\"A1\"" + attributes(100) + "><v>1</v></c></row>"))); },
     "encoding UTF-7 is not allowed", nullptr},
    {"Utf7WithinTheLimits",
     [] { return workbook(utf7(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))); },
     "encoding UTF-7 is not allowed", nullptr},
    {"Latin1Declared",
     [] { return workbook("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                          sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")); },
     "encoding ISO-8859-1 is not allowed", nullptr},
    {"Utf32Sheet",
     [] { return workbook(wide(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), 4, false)); },
     "UTF-32 is not allowed", nullptr},
    {"Utf32SheetWithoutMark",
     [] { return workbook(wide(sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), 4, true, false)); },
     "UTF-32 is not allowed", nullptr},
    {"Utf16DeclaredOnEightBitBytes",
     [] { return workbook("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                          sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")); },
     "declared encoding UTF-16 does not match", nullptr},
    // Without a byte-order mark the parser reads "UTF-16" as little-endian.
    {"Utf16DeclaredOnBigEndianWithoutMark",
     [] { return workbook(wide("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                               sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), 2, true, false)); },
     "does not match", nullptr},
    {"Utf8DeclaredOnUtf16",
     [] { return workbook(utf16le("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                                  sheet_of("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))); },
     "declared encoding UTF-8 does not match", nullptr},
    {"Utf16BigEndianWithMarkLoads",
     [] { return workbook(wide("<?xml version=\"1.0\" encoding=\"utf-16\"?>" +
                               sheet_of("<row r=\"1\"><c r=\"A1\"><v>4</v></c></row>"), 2, true)); },
     nullptr, "4"},
    {"Utf16LeDeclaredWithoutMarkLoads",
     [] { return workbook(wide("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>" +
                               sheet_of("<row r=\"1\"><c r=\"A1\"><v>4</v></c></row>"), 2, false, false)); },
     nullptr, "4"},
    {"Utf8DeclaredInSmallLettersLoads",
     [] { return workbook("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
                          sheet_of("<row r=\"1\"><c r=\"A1\"><v>4</v></c></row>")); },
     nullptr, "4"},
    // Parse cost in proportion to what the part can hold: rows, elements,
    // characters passed over, number format characters.
    {"RowElementsAtTheGridLimit",
     [] { return workbook(sheet_after_a1(QByteArray("<row/>").repeated(limits::kMaxRows - 1))); },
     nullptr, "1"},
    {"RowElementsJustOverTheGridLimit",
     [] { return workbook(sheet_after_a1(QByteArray("<row/>").repeated(limits::kMaxRows))); },
     "more than 1048576 rows", nullptr},
    {"RowNumberRepeated",
     [] { return workbook(sheet_after_a1("<row r=\"3\"/><row r=\"2\"/><row/>")); },
     "Row 3 appears twice", nullptr},
    {"RowNumberPastTheGrid",
     [] { return workbook(sheet_after_a1("<row r=\"1048577\"/>")); },
     "more than 1048576 rows", nullptr},
    {"RowsOutOfOrderLoad",
     [] { return workbook(sheet_of("<row r=\"3\"><c><v>3</v></c></row><row r=\"1\"><c><v>1</v></c></row>")); },
     nullptr, "1"},
    // The part's floor and base, plus the share of the few compressed bytes
    // the filler takes.
    {"ElementsOverThePartsAllowance",
     [] { return deflated_workbook({{kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                    {"<a/>", kSheetElements * 11 / 10},
                                    {kSheetTail}}); },
     "elements for its", nullptr},
    {"BlanksCutByCommentsOverThePartsAllowance",
     [] {
       const QByteArray run = QByteArray(1 << 20, ' ') + "<!---->";
       return deflated_workbook({{kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                 {run, over_the_sheets_markup(run.size())},
                                 {kSheetTail}});
     },
     "bytes of markup for its", nullptr},
    {"EmptyCommentsOverThePartsAllowance",
     [] {
       return deflated_workbook({{kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                 {"<!---->", kSheetMarkup * 2 / 7},
                                 {kSheetTail}});
     },
     "bytes of markup for its", nullptr},
    // Small files that would make the parser pass over what the tokens do
    // not report (blanks inside tags, zeros padding a character reference),
    // or cells that overwrite their values: each is refused once what it
    // inflates passes what its compressed bytes pay for. (Their full sizes,
    // hundreds of megabytes, are timed by the bench.)
    {"BlanksInsideStartTags",
     [] { return deflated_workbook({{kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                    {"<a" + QByteArray((1 << 20) - 64, ' ') + "/>", over_the_sheets_markup(1 << 20)},
                                    {kSheetTail}}); },
     "bytes of markup for its", nullptr},
    {"BlanksAroundEquals",
     [] {
       const QByteArray half((1 << 19) - 32, ' ');
       return deflated_workbook({{kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                 {"<a b" + half + "=" + half + "\"1\"/>", over_the_sheets_markup(1 << 20)},
                                 {kSheetTail}});
     },
     "bytes of markup for its", nullptr},
    {"BlanksInsideStartTagsOfTheStyles",
     [] { return deflated_workbook({{QByteArray("<styleSheet xmlns=\"") + kMain + "\">"},
                                    {"<a" + QByteArray((1 << 20) - 64, ' ') + "/>",
                                     (limits::kXmlStylesFloorMarkupBytes + limits::kXmlPartBaseMarkupBytes) * 3 / 2 /
                                         (1 << 20)},
                                    {"<cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>"}},
                                   "xl/styles.xml"); },
     "bytes of markup for its", nullptr},
    {"BlanksInsideStartTagsOfTheWorkbook",
     [] { return deflated_workbook({{kWorkbookHead}, {"<a" + QByteArray((1 << 20) - 64, ' ') + "/>", 40},
                                    {"</workbook>"}},
                                   "xl/workbook.xml"); },
     "bytes of markup for its", nullptr},
    {"BlanksInsideEndTags",
     [] { return deflated_workbook({{kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                    {"<a></a" + QByteArray((1 << 20) - 64, ' ') + ">", over_the_sheets_markup(1 << 20)},
                                    {kSheetTail}}); },
     "bytes of markup for its", nullptr},
    {"ReferencesPaddedWithZerosInText",
     [] { return deflated_workbook({{kSheetHead},
                                    {"<row><c t=\"str\"><v>&#" + QByteArray((2 << 20) - 64, '0') + "65;</v></c></row>",
                                     over_the_sheets_markup(2 << 20)},
                                    {kSheetTail}}); },
     "bytes of markup for its", nullptr},
    {"ReferencesPaddedWithZerosInAttributes",
     [] { return deflated_workbook({{kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                    {"<a b=\"&#" + QByteArray((1 << 20) - 64, '0') + "65;\"/>", over_the_sheets_markup(1 << 20)},
                                    {kSheetTail}}); },
     "bytes of markup for its", nullptr},
    // Values overwritten at two places buy nothing. (Short pieces deflate
    // some 350 to 700 times, so their share adds more than a quarter: these
    // hold two and three times the floor.)
    {"ValuesAtTwoPlacesByTurnsThenBlanks",
     [] { return deflated_workbook({{kSheetHead + "<row r=\"1\">"},
                                    {"<c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c>", kSheetElements / 4 * 3},
                                    {"</row>"},
                                    {QByteArray(1 << 20, ' ') + "<!---->", 40},
                                    {kSheetTail}}); },
     "elements for its", nullptr},
    {"EmptyCellsAtTwoPlacesByTurnsAfterAValue",
     [] { return deflated_workbook({{kSheetHead + "<row r=\"1\"><c r=\"C1\"><v>1</v></c>"},
                                    {"<c r=\"A1\"/><c r=\"B1\"/>", kSheetElements / 2 * 3},
                                    {"</row>" + kSheetTail}}); },
     "elements for its", nullptr},
    // The texts one load reads, overwritten ones too, are bounded by the
    // grid's text limit itself: A1 written over and over reads up to it,
    // as many cells of that text would.
    {"OneCellWrittenOverUpToTheGridsText",
     [] { return cell_written_over(limits::kMaxTextUnits / limits::kMaxXlsxCellChars); }, nullptr,
     kLongestText.c_str()},
    {"OneCellWrittenOverPastTheGridsText",
     [] { return cell_written_over(limits::kMaxTextUnits / limits::kMaxXlsxCellChars + 1); },
     "The texts read from the workbook hold more than 134217728 characters", nullptr},
    {"NumberFormatsAtTheTotalLimit",
     [] { return workbook(sheet_after_a1(""), number_formats(1024, limits::kMaxNumberFormatChars)); },
     nullptr, "1"},
    {"NumberFormatsJustOverTheTotalLimit",
     [] { return workbook(sheet_after_a1(""), number_formats(1025, limits::kMaxNumberFormatChars)); },
     "number formats of the workbook hold more than 4194304 characters", nullptr},
    {"TagLookalikesInsideCommentsCDataAndValuesAreNotTags",
     [] {
       const QByteArray opens = QByteArray::fromStdString(kOpens);
       const QByteArray brackets = QByteArray(opens).replace('<', '[');
       return workbook(sheet_of("<?pi " + opens + "?><!-- " + opens + " --><row r=\"1\"><c r=\"A1\" t=\"str\" q='a\"/>" +
                                brackets + "'><v><![CDATA[" + opens + "]]></v></c></row>"));
     },
     nullptr, kOpens.c_str()},
    {"DocumentTypeDeclaration",
     [] { return workbook("<!DOCTYPE w [<!ENTITY a \"b\">]>" + sheet_of("")); },
     "Document type", nullptr},
    {"ReferenceWithDollars",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"$a$1\" t=\"str\"><v>x</v></c></row>")); },
     nullptr, "x"},
    {"ReferenceOfFourLetters",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"AAAA1\"><v>1</v></c></row>")); },
     "Invalid cell coordinates (AAAA1)", nullptr},
    {"ReferenceOfRowZero",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>")); },
     "Invalid cell coordinates (A0)", nullptr},
    {"ReferenceWithNonAsciiDigits",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A\xd9\xa1\"><v>1</v></c></row>")); },
     "Invalid cell coordinates", nullptr},
    {"ReferenceRowPastInt",
     [] { return workbook(sheet_of("<row r=\"1\"><c r=\"A99999999999999\"><v>1</v></c></row>")); },
     "more than 1048576 rows", nullptr},
};

QByteArray cell_written_over(std::int64_t times) {
  return deflated_workbook({{kSheetHead + "<row r=\"1\">"},
                            {"<c r=\"A1\" t=\"str\"><v>" + QByteArray::fromStdString(kLongestText) + "</v></c>", times},
                            {"</row>" + kSheetTail}});
}

class Hostile : public ::testing::TestWithParam<Case> {};

TEST_P(Hostile, RefusedOrLoaded) {
  const Case& c = GetParam();
  const QByteArray file = c.file();
  try {
    XlsxReader reader(file);
    const Table t = reader.readSheet(0);
    ASSERT_EQ(c.refusal, nullptr) << "loaded, expected a refusal with \"" << c.refusal << "\"";
    ASSERT_FALSE(t.dense_rows().empty());
    ASSERT_FALSE(t.dense_rows()[0].empty());
    ASSERT_TRUE(t.dense_rows()[0][0].has_value());
    EXPECT_EQ(t.dense_rows()[0][0]->toStdString(), c.a1);
  } catch (const IoError& e) {
    ASSERT_NE(c.refusal, nullptr) << "refused: " << e.what();
    EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Hostile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A number format's class does not depend on how it is split into pieces the
// scan has to skip: quoted literals, [..] groups, escapes, unclosed brackets.
TEST(NumberFormat, DateLettersOutsideLiteralsAndGroups) {
  struct Row {
    const char* code;
    bool date;
  };
  const Row rows[] = {
      {"yyyy-mm-dd", true},     {"0.00", false},           {"\"day\"0", false},    {"[Red]0", false},
      {"[h]:mm:ss", true},      {"[$-409]0", false},       {"0\\d", false},        {"d", false},
      {"0d", true},             {"[[[[0", false},          {"[[[[d", true},        {"\"d0", true},
      {"\"a\nd\"", true},       {"General;yy", false},     {"[mm]", true},         {"[Blue]\"x\"0 y", true},
      {"@", false},             {"[<=999]000;00-00", false}};
  for (const Row& r : rows) {
    EXPECT_EQ(trelvo::io::is_date_format(QString::fromUtf8(r.code)), r.date) << r.code;
  }
}

// The zip reader gives a member piece by piece, with the same bytes and the
// same refusals as reading it whole.
TEST(ZipMember, PiecesMakeTheMember) {
  QByteArray big;
  for (int i = 0; i < 50'000; ++i) big += QByteArray::number(i) + ",";
  const QByteArray archive = zip({{"a", big}, {"b", ""}});
  trelvo::io::ZipReader reader(archive, 1 << 30);
  auto member = reader.open("a");
  QByteArray joined;
  int pieces = 0;
  for (QByteArray p = member.next(); !p.isEmpty(); p = member.next(), ++pieces) joined += p;
  EXPECT_EQ(joined, big);
  EXPECT_GT(pieces, 1);
  EXPECT_EQ(reader.read("b"), QByteArray());
  EXPECT_THROW(reader.open("c"), IoError);
  trelvo::io::ZipReader small(archive, 1000);
  EXPECT_THROW(small.read("a"), IoError);
}

// Each member's part is judged by the bytes the directory says it takes, so
// a member whose deflate stream does not end exactly there, or whose bytes
// another member or the directory also claims, is a damaged archive. Each
// archive holds "b" (stored) and then "a" (deflated), with fields of their
// directory entries changed; `read` is the member read through.
struct DamagedZip {
  const char* name;
  std::function<QByteArray()> archive;
  const char* read;
  const char* refusal;
};
void PrintTo(const DamagedZip& d, std::ostream* os) { *os << d.name; }

const QByteArray kZipText = QByteArray("<row/>").repeated(2'000);

// Member "b" (stored), then `body` as the compressed data of "a".
QByteArray zip_with_body(const QByteArray& body) {
  const auto crc = static_cast<std::uint32_t>(crc32(
      crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(kZipText.constData()), static_cast<uInt>(kZipText.size())));
  return trelvo::test::zip_archive({{"b", "stored"}},
                                   {{"a", body, crc, static_cast<std::uint32_t>(kZipText.size())}});
}

QByteArray deflated_text() { return trelvo::test::zipdetail::raw_deflate(kZipText); }

// The archive with field `at` (bytes from its start) of the directory entry
// of member `index` set to `value`.
QByteArray with_directory_field(QByteArray archive, int index, int at, std::uint32_t value) {
  const qsizetype end = archive.lastIndexOf("PK\x05\x06");
  qsizetype entry = static_cast<qsizetype>(qFromLittleEndian<quint32>(archive.constData() + end + 16));
  for (int i = 0; i < index; ++i) {
    const auto* p = archive.constData() + entry;
    entry += 46 + qFromLittleEndian<quint16>(p + 28) + qFromLittleEndian<quint16>(p + 30) +
             qFromLittleEndian<quint16>(p + 32);
  }
  qToLittleEndian<quint32>(value, archive.data() + entry + at);
  return archive;
}

// The archive of zip_with_body with member "a" (local header and data) moved
// after the end record: as the archive's comment, or as bytes after it.
QByteArray with_member_after_the_end(bool as_comment) {
  const QByteArray archive = zip_with_body(deflated_text());
  const qsizetype a_at = 31 + 6;  // after "b": its local header, name and data
  const qsizetype a_entry = archive.lastIndexOf("PK\x01\x02", archive.lastIndexOf("PK\x05\x06"));
  const qsizetype directory = qFromLittleEndian<quint32>(archive.constData() + archive.size() - 22 + 16);
  const QByteArray member_a = archive.mid(a_at, directory - a_at);
  QByteArray out = archive.left(a_at) + archive.mid(directory);
  const qsizetype shift = member_a.size();
  qToLittleEndian<quint32>(static_cast<quint32>(directory - shift), out.data() + out.size() - 22 + 16);
  // The entry of "a", the last, points where the end record ends.
  qToLittleEndian<quint32>(static_cast<quint32>(out.size()), out.data() + (a_entry - shift) + 42);
  if (as_comment) qToLittleEndian<quint16>(static_cast<quint16>(member_a.size()), out.data() + out.size() - 2);
  return out + member_a;
}

const DamagedZip kDamaged[] = {
    {"StreamEndsBeforeItsStatedSize", [] { return zip_with_body(deflated_text() + QByteArray(4'000, 'x')); }, "a",
     "The archive is damaged: the data of 'a' ends 4000 bytes before the"},
    {"StreamRunsPastItsStatedSize",
     [] {
       const QByteArray body = deflated_text();
       return with_directory_field(zip_with_body(body), 1, 20, static_cast<std::uint32_t>(body.size() - 3));
     },
     "a", "The archive is damaged: the data of 'a' runs past the"},
    {"TwoMembersAtOneOffset",
     [] { return with_directory_field(zip_with_body(deflated_text()), 1, 42, 0); }, "b",
     "The archive is damaged: the data of 'b' and 'a' take the same bytes"},
    {"MemberClaimsTheNextOnesBytes",
     [] { return with_directory_field(with_directory_field(zip_with_body(deflated_text()), 0, 20, 60), 0, 24, 60); },
     "b", "The archive is damaged: the data of 'b' and 'a' take the same bytes"},
    // The stated size of "b" (CRC-32 right) reaching exactly to the end of
    // the local header of "a" (30 bytes and its name), and no further.
    {"MemberClaimsOnlyTheNextOnesLocalHeader",
     [] {
       const QByteArray archive = zip_with_body(deflated_text());
       const QByteArray claimed = archive.mid(31, 6 + 31);
       const auto crc = static_cast<std::uint32_t>(
           crc32(0L, reinterpret_cast<const Bytef*>(claimed.constData()), static_cast<uInt>(claimed.size())));
       const auto size = static_cast<std::uint32_t>(claimed.size());
       return with_directory_field(
           with_directory_field(with_directory_field(archive, 0, 16, crc), 0, 20, size), 0, 24, size);
     },
     "b", "The archive is damaged: the data of 'b' and 'a' take the same bytes"},
    // "a" moved past the end record, into the archive's comment or into
    // bytes after the archive.
    {"MemberInTheArchiveComment", [] { return with_member_after_the_end(true); }, "a",
     "The archive is damaged: the data of the archive's directory and 'a' take the same bytes"},
    {"MemberInTheBytesAfterTheArchive", [] { return with_member_after_the_end(false); }, "a",
     "The archive is damaged: the data of the archive's directory and 'a' take the same bytes"},
    {"MemberRunsIntoTheDirectory",
     [] {
       const QByteArray body = deflated_text();
       return with_directory_field(zip_with_body(body), 1, 20, static_cast<std::uint32_t>(body.size() + 10));
     },
     "a", "The archive is damaged: the data of 'a' and the archive's directory take the same bytes"},
};

class ZipDamaged : public testing::TestWithParam<DamagedZip> {};

TEST_P(ZipDamaged, RefusedWithItsFault) {
  const QByteArray archive = GetParam().archive();
  try {
    trelvo::io::ZipReader reader(archive, 1 << 30);
    reader.read(QString::fromLatin1(GetParam().read));
    FAIL() << "read";
  } catch (const IoError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String(GetParam().refusal))) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipDamaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// The same archives, undamaged, read through.
TEST(ZipMember, UndamagedArchivesRead) {
  trelvo::io::ZipReader reader(zip_with_body(deflated_text()), 1 << 30);
  EXPECT_EQ(reader.read("a"), kZipText);
  EXPECT_EQ(reader.read("b"), QByteArray("stored"));
}

// The allowance of each part, scaled down, so that workbooks of some
// hundred thousand elements show what the real limits do at millions:
// 100,000 elements and 640,000 bytes of markup a part, texts of 1,000,000
// characters a load, the parts describing the sheet 40,000 elements and
// 320,000 characters passed over, no floor unless `floors` asks for one
// (kFloors). The members here are stored, so the share of each compressed
// byte is left out unless `compressed_shares` asks for it.
struct Floors {
  trelvo::io::XmlFloor sheet, strings, styles;
};
const Floors kFloors = {{50'000, 300'000}, {30'000, 200'000}, {20'000, 100'000}};

trelvo::io::XmlAllowance scaled_allowance(bool compressed_shares = false, bool floors = false) {
  // Fixed figures, so the cases below stay where they are whatever the
  // real limits.
  trelvo::io::XmlAllowance a;
  a.sheet_floor = floors ? kFloors.sheet : trelvo::io::XmlFloor();
  a.shared_strings_floor = floors ? kFloors.strings : trelvo::io::XmlFloor();
  a.styles_floor = floors ? kFloors.styles : trelvo::io::XmlFloor();
  a.base_elements = 100'000;
  a.base_markup = 640'000;
  a.kept_units = 1'000'000;
  a.description_elements = limits::kMaxXmlDescriptionElements / 100;
  a.description_passed_over = limits::kMaxXmlDescriptionPassedOverChars / 100;
  if (!compressed_shares) a.elements_per_compressed_byte = a.markup_per_compressed_byte = 0;
  return a;
}

// What the reader passes over: `elements` elements `element` (by default an
// empty one it does not know), then `kilochars` runs of 993 blanks, each cut
// from the next by an empty comment (1,000 characters a run).
struct Filler {
  int elements = 0;
  int kilochars = 0;
  QByteArray element = "<a/>";
};

QByteArray filler(const Filler& f) {
  return f.element.repeated(f.elements) + (QByteArray(993, ' ') + "<!---->").repeated(f.kilochars);
}

// An element the reader does not know with an attribute of `length`
// characters, or (`name`) a name of that length.
QByteArray long_element(int length, bool name = false) {
  return name ? "<" + QByteArray(length, 'n') + "/>" : "<a b=\"" + QByteArray(length, 'x') + "\"/>";
}

// Filler for each part a load reads.
struct Padding {
  Filler types, book, rels, styles, strings, sheet;
};

const QByteArray kOneSharedCell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";

// A workbook of one sheet with styles and one shared string "s", every part
// holding its filler; `rows` go before the sheet's filler.
QByteArray padded_workbook(const Padding& p, const QByteArray& rows = kOneSharedCell) {
  return zip({
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/sharedStrings.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>" +
           filler(p.types) + "</Types>"},
      {"xl/workbook.xml", QByteArray("<workbook xmlns=\"") + kMain +
                              "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
                              filler(p.book) + "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
           filler(p.rels) + "</Relationships>"},
      {"xl/styles.xml", QByteArray("<styleSheet xmlns=\"") + kMain + "\">" + filler(p.styles) +
                            "<cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>"},
      {"xl/sharedStrings.xml", QByteArray("<sst xmlns=\"") + kMain + "\"><si><t>s</t></si>" + filler(p.strings) + "</sst>"},
      {"xl/worksheets/sheet1.xml", sheet_of(rows + filler(p.sheet))},
  });
}

// `count` cells of the number 1, ten to a row; with `same_place` every one at A1.
QByteArray number_rows(int count, bool same_place = false) {
  QByteArray out;
  for (int r = 0; r * 10 < count; ++r) {
    out += "<row>";
    for (int c = r * 10; c < std::min(count, r * 10 + 10); ++c) out += same_place ? "<c r=\"A1\"><v>1</v></c>" : "<c><v>1</v></c>";
    out += "</row>";
  }
  return out;
}

struct BudgetCase {
  const char* name;
  std::function<QByteArray()> file;
  QByteArray refusal;  // a part of the error text, or empty: the file loads
  QByteArray part = {};  // when given, the part the error names
  bool floors = false;  // the parts have the floors of kFloors
  qint64 texts = 1'000'000;  // the UTF-16 units of text the load may keep
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

const QByteArray kOverElements = "The part holds more than 100000 elements for its ";
const QByteArray kOverMarkup = "The part holds more than 640000 bytes of markup for its ";
const QByteArray kOverTexts = "The texts read from the workbook hold more than 1000000 characters";

// `count` cells of a text of `length` letters x, one to a row, each at the
// start of its row or (`same_place`) every one at A1.
QByteArray text_rows(int count, int length, bool same_place = false) {
  const QByteArray text = QByteArray(length, 'x');
  QByteArray out;
  for (int i = 0; i < count; ++i) {
    out += same_place ? "<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>"
                      : "<row><c t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
  }
  return out;
}

// `count` cells of `length` carriage returns, each written as writers
// escape a control character (_x000D_), one to a row.
QByteArray escaped_rows(int count, int length) {
  return ("<row><c t=\"inlineStr\"><is><t>" + QByteArray("_x000D_").repeated(length) + "</t></is></c></row>")
      .repeated(count);
}

// Shared strings after "s": `count` texts of `length` letters x.
Filler long_strings(int count, int length) { return {count, 0, "<si><t>" + QByteArray(length, 'x') + "</t></si>"}; }

const BudgetCase kBudgetCases[] = {
    {"FillerInFivePartsEachWithinOnePartsShare",
     [] {
       const Filler f{90'000, 600};
       return padded_workbook({f, f, {}, f, f, f});
     },
     "The parts describing the sheet hold more than 40000 elements in '[Content_Types].xml'"},
    {"DescriptionPartsOverTheirElementCapTogether",
     [] {
       const Filler f{11'000, 0};
       return padded_workbook({f, f, f, f, {}, {}});
     },
     "The parts describing the sheet hold more than 40000 elements in 'xl/styles.xml'"},
    {"DescriptionPartsOverTheirCharacterCapTogether",
     [] {
       const Filler f{0, 90};
       return padded_workbook({f, f, f, f, {}, {}});
     },
     "The parts describing the sheet hold more than 320000 characters of blanks, comments and unread text in "
     "'xl/styles.xml'"},
    {"DescriptionPartsWithinTheirCaps",
     [] {
       const Filler f{9'900, 79};
       return padded_workbook({f, f, f, f, {}, {}});
     },
     nullptr},
    {"SheetFillerWithinTheBase", [] { return padded_workbook({{}, {}, {}, {}, {}, {99'000, 230}}); }, nullptr},
    {"SheetElementsOverTheBase", [] { return padded_workbook({{}, {}, {}, {}, {}, {100'000, 0}}); },
     kOverElements, "xl/worksheets/sheet1.xml"},
    {"SheetMarkupOverTheBase", [] { return padded_workbook({{}, {}, {}, {}, {}, {0, 700}}); },
     kOverMarkup, "xl/worksheets/sheet1.xml"},
    {"SharedStringsOverTheirBase", [] { return padded_workbook({{}, {}, {}, {}, {100'001, 0}, {}}); },
     kOverElements, "xl/sharedStrings.xml"},
    // Each part has its own allowance: what the shared strings or the parts
    // describing the sheet hold, read first, takes nothing from the sheet's
    // (before, the load's one base refused each of these).
    {"StringsAndSheetEachWithinTheirOwnElements",
     [] { return padded_workbook({{}, {}, {}, {}, {55'000, 0}, {50'000, 0}}); }, nullptr},
    {"StringsAndSheetEachWithinTheirOwnMarkup",
     [] { return padded_workbook({{}, {}, {}, {}, {0, 400}, {0, 300}}); }, nullptr},
    {"DescriptionFillerLeavesTheSheetItsOwn",
     [] {
       const Filler f{9'900, 0};
       return padded_workbook({f, f, f, f, {}, {65'000, 0}});
     },
     nullptr},
    // Values read buy nothing, whether at many places or at one.
    {"ValuesBuyNothing",
     [] { return padded_workbook({{}, {}, {}, {}, {}, {100'000, 0}}, kOneSharedCell + number_rows(5'000)); },
     kOverElements},
    {"ValuesAtOnePlaceBuyNothing",
     [] { return padded_workbook({{}, {}, {}, {}, {}, {0, 600}}, kOneSharedCell + number_rows(5'000, true)); },
     kOverMarkup},
    // Every byte fed to the parser that is not a kept text is markup:
    // attribute values whether the reader uses them or not, namespace names,
    // long names and short ones, short attribute text, formulas.
    {"AttributeTextIsMarkup",
     [] { return padded_workbook({{}, {}, {}, {}, {}, {700, 0, long_element(1'000)}}); }, kOverMarkup},
    {"LongNamesAreMarkup",
     [] { return padded_workbook({{}, {}, {}, {}, {}, {700, 0, long_element(1'032, true)}}); }, kOverMarkup},
    {"LongAttributeNamesAreMarkup",
     [] { return padded_workbook({{}, {}, {}, {}, {}, {700, 0, "<a " + QByteArray(1'000, 'n') + "=\"\"/>"}}); },
     kOverMarkup},
    {"NamespaceNamesAreMarkup",
     [] { return padded_workbook({{}, {}, {}, {}, {}, {700, 0, "<a xmlns:p=\"" + QByteArray(1'000, 'u') + "\"/>"}}); },
     kOverMarkup},
    {"ShortAttributeTextIsMarkup",
     [] { return padded_workbook({{}, {}, {}, {}, {}, {20'000, 0, "<a b=\"" + QByteArray(32, 'x') + "\"/>"}}); },
     kOverMarkup},
    {"ShortNamesWithinTheBase",
     [] { return padded_workbook({{}, {}, {}, {}, {}, {17'000, 0, long_element(32, true)}}); }, nullptr},
    {"FormulasAreMarkup",
     [] {
       const QByteArray cell = "<row><c><f>" + QByteArray(2'000, '1') + "</f><v>1</v></c></row>";
       return padded_workbook({}, kOneSharedCell + cell.repeated(400));
     },
     kOverMarkup},
    {"DescriptionAttributesWithinTheirPartsBase",
     [] { return padded_workbook({{}, {}, {}, {400, 0, long_element(1'000)}, {}, {}}); }, nullptr},
    {"DescriptionAttributesOverTheirPartsBase",
     [] { return padded_workbook({{}, {}, {}, {700, 0, long_element(1'000)}, {}, {}}); },
     kOverMarkup, "xl/styles.xml"},
    {"EmptyTextsExcuseNothing",
     [] {
       const QByteArray empty = QByteArray("<c t=\"inlineStr\"><is><t></t></is></c>").repeated(10);
       return padded_workbook({{}, {}, {}, {}, {}, {0, 700}}, ("<row>" + empty + "</row>").repeated(500));
     },
     kOverMarkup},
    // The texts kept are not markup, however well they compress: those of
    // the sheet and the shared strings (which the opening reads before any
    // value: before, they had the load's base alone).
    {"LongTextsAreNotMarkup", [] { return padded_workbook({}, kOneSharedCell + text_rows(450, 2'000)); }, nullptr},
    {"LongSharedStringsAreNotMarkup",
     [] { return padded_workbook({{}, {}, {}, {}, long_strings(450, 2'000), {}}); }, nullptr},
    // They are bounded by the text limit of the load instead, every text the
    // reader takes counted, also one it drops or overwrites.
    {"TextsOverTheLimit",
     [] { return padded_workbook({}, kOneSharedCell + text_rows(500, 2'000)); }, kOverTexts},
    {"TextsOverwrittenAtOnePlaceOverTheLimit",
     [] { return padded_workbook({}, kOneSharedCell + text_rows(500, 2'000, true)); }, kOverTexts},
    {"SharedStringsAndSheetTextsOverTheLimitTogether",
     [] { return padded_workbook({{}, {}, {}, {}, long_strings(250, 2'000), {}}, kOneSharedCell + text_rows(251, 2'000)); },
     kOverTexts},
    // The floor of each kind of part is its own: the sheet's, the shared
    // strings' and the styles' (kFloors), none for the other parts.
    {"SheetWithinItsFloorAndBase", [] { return padded_workbook({{}, {}, {}, {}, {}, {149'000, 0}}); }, nullptr, {}, true},
    {"SheetElementsOverItsFloorAndBase", [] { return padded_workbook({{}, {}, {}, {}, {}, {150'000, 0}}); },
     "The part holds more than 150000 elements for its ", "xl/worksheets/sheet1.xml", true},
    {"SheetMarkupWithinItsFloorAndBase", [] { return padded_workbook({{}, {}, {}, {}, {}, {0, 930}}); }, nullptr, {},
     true},
    {"SheetMarkupOverItsFloorAndBase", [] { return padded_workbook({{}, {}, {}, {}, {}, {0, 945}}); },
     "The part holds more than 940000 bytes of markup for its ", "xl/worksheets/sheet1.xml", true},
    {"SharedStringsWithinTheirFloorAndBase", [] { return padded_workbook({{}, {}, {}, {}, {129'000, 0}, {}}); },
     nullptr, {}, true},
    {"SharedStringsOverTheirFloorAndBase", [] { return padded_workbook({{}, {}, {}, {}, {131'000, 0}, {}}); },
     "The part holds more than 130000 elements for its ", "xl/sharedStrings.xml", true},
    {"StylesMarkupWithinTheirFloorAndBase",
     [] { return padded_workbook({{}, {}, {}, {720, 0, long_element(1'000)}, {}, {}}); }, nullptr, {}, true},
    {"StylesMarkupOverTheirFloorAndBase",
     [] { return padded_workbook({{}, {}, {}, {745, 0, long_element(1'000)}, {}, {}}); },
     "The part holds more than 740000 bytes of markup for its ", "xl/styles.xml", true},
    {"WorkbookHasNoFloor", [] { return padded_workbook({{}, {700, 0, long_element(1'000)}, {}, {}, {}, {}}); },
     kOverMarkup, "xl/workbook.xml", true},
    // The XML of the texts the shared strings keep is excused in their own
    // part only: the sheet's markup counts from nothing.
    {"StringsExcuseNothingOfTheSheet",
     [] { return padded_workbook({{}, {}, {}, {}, long_strings(450, 2'000), {0, 700}}); }, kOverMarkup,
     "xl/worksheets/sheet1.xml"},
    // Comments and processing instructions in the parts describing the
    // sheet count against their cap on what is passed over, as blanks do.
    {"DescriptionCommentsWithinTheirCap",
     [] {
       const Filler f{79, 0, "<!--" + QByteArray(993, 'x') + "-->"};
       return padded_workbook({f, f, f, f, {}, {}});
     },
     nullptr},
    {"DescriptionCommentsOverTheirCap",
     [] {
       const Filler f{81, 0, "<!--" + QByteArray(993, 'x') + "-->"};
       return padded_workbook({f, f, f, f, {}, {}});
     },
     "The parts describing the sheet hold more than 320000 characters of blanks, comments and unread text in "
     "'xl/styles.xml'"},
    {"DescriptionInstructionsOverTheirCap",
     [] {
       const Filler f{81, 0, "<?pi " + QByteArray(993, 'x') + "?>"};
       return padded_workbook({f, f, f, f, {}, {}});
     },
     "The parts describing the sheet hold more than 320000 characters of blanks, comments and unread text in "
     "'xl/styles.xml'"},
    // What the load keeps is the grid's text: a number's text, a shared
    // string's index, a truth value are markup, and an escaped character
    // (_x000D_, as writers store a control character) counts once.
    {"NumbersIndicesAndTruthValuesAreNotText",
     [] {
       const QByteArray cells = "<c><v>-2.2250738585072014e-308</v></c><c t=\"s\"><v>0</v></c><c t=\"b\"><v>1</v></c>";
       return padded_workbook({}, kOneSharedCell + ("<row>" + cells + "</row>").repeated(1'000));
     },
     nullptr, {}, false, 1'000},
    {"EscapedCharactersCountOnce",
     [] { return padded_workbook({}, kOneSharedCell + escaped_rows(450, 2'000)); }, nullptr},
    {"EscapedCharactersOverTheLimit",
     [] { return padded_workbook({}, kOneSharedCell + escaped_rows(501, 2'000)); }, kOverTexts},
    {"SharedStringRunsOverwrittenOverTheLimit",
     [] {
       const QByteArray run = "<r><t>" + QByteArray(2'000, 'x') + "</t><t>" + QByteArray(2'000, 'y') + "</t></r>";
       return padded_workbook({{}, {}, {}, {}, {251, 0, "<si>" + run + "</si>"}, {}});
     },
     kOverTexts},
};

class LoadBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(LoadBudget, RefusedOrLoaded) {
  const BudgetCase& c = GetParam();
  try {
    trelvo::io::XmlAllowance allowance = scaled_allowance(false, c.floors);
    allowance.kept_units = c.texts;
    const Table t = XlsxReader(c.file(), limits::kMaxDecompressedBytes, allowance).readSheet(0);
    ASSERT_TRUE(c.refusal.isEmpty()) << "loaded, expected a refusal with \"" << c.refusal.toStdString() << "\"";
    EXPECT_EQ(t.at(0, 0), QStringLiteral("s"));
  } catch (const IoError& e) {
    ASSERT_FALSE(c.refusal.isEmpty()) << "refused: " << e.what();
    const std::string what = e.what();
    EXPECT_NE(what.find(c.refusal.toStdString()), std::string::npos) << what;
    if (!c.part.isEmpty()) EXPECT_NE(what.find("in '" + c.part.toStdString() + "'"), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Workbooks, LoadBudget, ::testing::ValuesIn(kBudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Workbooks whose rows are coloured, as spreadsheet programs write them:
// every formatted row holds value-less cells with their style to the last
// column the program knows, deflated as the programs deflate. x,y data sits
// in columns A and B; `rows` rows hold values, and the coloured rows reach
// one further (a coloured block) or colour every other row (banded rows).
// These cells hold no value, and the part that holds them pays for them
// with its compressed bytes: each loads at its values' size.
// The sheets are a few hundred rows, read with the base scaled down; the
// full-size ones (LibreOffice's 65,535 rows, Gnumeric's 5,001) are timed by
// the benches.
struct Coloured {
  const char* name;
  QByteArray (*sheet)(int rows, bool banded);
  int rows;
  bool banded;
};
void PrintTo(const Coloured& c, std::ostream* os) { *os << c.name; }

QByteArray column_letters(int col) {  // 0-based
  QByteArray out;
  for (int n = col + 1; n > 0; n = (n - 1) / 26) out.prepend(static_cast<char>('A' + (n - 1) % 26));
  return out;
}

// Gnumeric: one element a line, indented; coloured cells to column XFD.
QByteArray gnumeric_coloured(int rows, bool banded) {
  QByteArray out = kSheetHead;
  for (int r = 1; r <= rows + 1; ++r) {
    const QByteArray n = QByteArray::number(r);
    const bool coloured = !banded || r % 2 == 1;
    const int last = coloured ? limits::kMaxCols : 2;
    out += "\n    <row r=\"" + n + "\" spans=\"1:" + QByteArray::number(last) + "\">\n";
    if (r <= rows) {
      out += "      <c r=\"A" + n + "\" s=\"1\">\n        <v>" + n + "</v>\n      </c>\n";
      out += "      <c r=\"B" + n + "\" s=\"1\">\n        <v>" + QByteArray::number(r * 2.5) + "</v>\n      </c>\n";
    }
    for (int c = r <= rows ? 2 : 0; coloured && c < last; ++c) {
      out += "      <c r=\"" + column_letters(c) + n + "\" s=\"1\"/>\n";
    }
    out += "    </row>";
  }
  return out + "\n  " + kSheetTail;
}

// LibreOffice: no indentation, every row with its attributes; a coloured
// row holds its 1,024 columns.
QByteArray libreoffice_coloured(int rows, bool banded) {
  QByteArray out = kSheetHead;
  for (int r = 1; r <= rows; ++r) {
    const QByteArray n = QByteArray::number(r);
    const bool coloured = !banded || r % 2 == 1;
    const QByteArray s = coloured ? "1" : "0";
    out += "<row r=\"" + n + "\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
           "outlineLevel=\"0\" collapsed=\"false\">";
    out += "<c r=\"A" + n + "\" s=\"" + s + "\" t=\"n\"><v>" + n + "</v></c><c r=\"B" + n + "\" s=\"" + s +
           "\" t=\"n\"><v>" + QByteArray::number(r * 2.5) + "</v></c>";
    for (int c = 2; coloured && c < 1024; ++c) out += "<c r=\"" + column_letters(c) + n + "\" s=\"1\"/>";
    out += "</row>";
  }
  return out + kSheetTail;
}

const Coloured kColoured[] = {
    {"GnumericColouredBlock", gnumeric_coloured, 16, false},
    {"GnumericBandedRows", gnumeric_coloured, 30, true},
    {"LibreOfficeColouredRows", libreoffice_coloured, 200, false},
    {"LibreOfficeBandedRows", libreoffice_coloured, 400, true},
};

class ColouredRows : public ::testing::TestWithParam<Coloured> {};

TEST_P(ColouredRows, LoadAtTheirValuesSize) {
  const Coloured& c = GetParam();
  const QByteArray sheet = c.sheet(c.rows, c.banded);
  // Past what the part's base alone allows.
  ASSERT_GT(sheet.count("<c "), scaled_allowance().base_elements);
  const QByteArray file = trelvo::test::one_sheet_workbook(sheet);
  const Table t = XlsxReader(file, limits::kMaxInflatedBytes, scaled_allowance(true)).readSheet(0);
  EXPECT_EQ(t.height, c.rows);
  EXPECT_EQ(t.width, 2);
  EXPECT_EQ(t.cells.size(), 2u * static_cast<std::size_t>(c.rows));
  EXPECT_EQ(t.at(c.rows - 1, 0), QString::number(c.rows));
  EXPECT_EQ(t.at(c.rows - 1, 1), QString::number(c.rows * 2.5));
}

INSTANTIATE_TEST_SUITE_P(Programs, ColouredRows, ::testing::ValuesIn(kColoured),
                         [](const auto& info) { return std::string(info.param.name); });

// Each sheet read is one load: it goes on from what opening the workbook
// spent, not from what an earlier sheet read spent.
TEST(LoadBudget, EachSheetReadStartsFromTheOpening) {
  const XlsxReader reader(padded_workbook({{}, {}, {}, {}, {}, {60'000, 300}}), limits::kMaxDecompressedBytes,
                          scaled_allowance());
  EXPECT_EQ(reader.readSheet(0).at(0, 0), QStringLiteral("s"));
  EXPECT_EQ(reader.readSheet(0).at(0, 0), QStringLiteral("s"));
}

// The allowance at its edges: the cap of the parts describing the sheet,
// which counts over the load; each part's base and its compressed bytes'
// share, counted from nothing for each part; the kept text's excuse; the
// kept text over the load; a copy going on from where the original stood.
TEST(XmlBudget, ExactlyAtTheAllowanceAndOneOver) {
  using trelvo::io::XmlBudget;
  trelvo::io::XmlAllowance a;
  a.base_elements = 10;
  a.base_markup = 100;
  a.elements_per_compressed_byte = 2;
  a.markup_per_compressed_byte = 30;
  a.kept_bytes_per_unit = 6;
  a.kept_units = 50;
  a.description_elements = 6;
  a.description_passed_over = 60;
  const auto values = XmlBudget::Part::Values;
  const auto description = XmlBudget::Part::Description;

  XmlBudget budget(a);
  budget.begin_part(0);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(budget.element(description)) << i;
  EXPECT_FALSE(budget.passed_over(description, 60));
  EXPECT_FALSE(budget.fed(60));
  EXPECT_TRUE(XmlBudget(budget).element(description));
  EXPECT_TRUE(XmlBudget(budget).passed_over(description, 1));
  // What a part of the values passes over is among its markup, no more.
  EXPECT_FALSE(XmlBudget(budget).passed_over(values, 1'000));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(budget.element(values)) << i;
  EXPECT_TRUE(XmlBudget(budget).element(values));
  EXPECT_FALSE(budget.fed(40));
  EXPECT_TRUE(XmlBudget(budget).fed(1));

  // The next part of 3 compressed bytes: 16 elements and 190 bytes of
  // markup of its own; the description's cap goes on over the load.
  budget.begin_part(3);
  EXPECT_TRUE(XmlBudget(budget).element(description));
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(budget.element(values)) << i;
  EXPECT_TRUE(XmlBudget(budget).element(values));
  EXPECT_FALSE(budget.fed(190));
  EXPECT_TRUE(XmlBudget(budget).fed(1));

  // A kept text of 10 units from 70 bytes of XML excuses 60 of them.
  EXPECT_FALSE(budget.kept(70, 10));
  EXPECT_FALSE(budget.fed(60));
  EXPECT_TRUE(XmlBudget(budget).fed(1));
  // 40 units more reach the load's text limit, in whichever part.
  budget.begin_part(0);
  EXPECT_FALSE(budget.kept(0, 40));
  EXPECT_TRUE(XmlBudget(budget).kept(0, 1));
}

// The parts that describe a workbook's sheets, as a test gives them:
// `types` inside <Types>, `sheets` inside <sheets>, `rels` inside
// <Relationships> after the first sheet's, and `extra` members besides
// the sheet part of rId1.
struct Book {
  QByteArray types =
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  QByteArray sheets = "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>";
  QByteArray rels;
  std::vector<std::pair<QByteArray, QByteArray>> extra = {};
};

const QByteArray kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

QByteArray book(const Book& b) {
  std::vector<std::pair<QByteArray, QByteArray>> members = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + b.types + "</Types>"},
      {"xl/workbook.xml", QByteArray("<workbook xmlns=\"") + kMain +
                              "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets>" + b.sheets + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + kWorksheetType + "\" Target=\"worksheets/sheet1.xml\"/>" + b.rels +
           "</Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet_after_data("")}};
  members.insert(members.end(), b.extra.begin(), b.extra.end());
  return zip(members);
}

// A sheet `name` of relationship `id`, and that relationship to `target`.
Book second_sheet(const QByteArray& name, const QByteArray& id, const QByteArray& target,
                  const QByteArray& type = kWorksheetType) {
  Book b;
  b.sheets += "<sheet name=\"" + name + "\" sheetId=\"2\" r:id=\"" + id + "\"/>";
  b.rels = "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
  return b;
}

// `count` sheets of rId1 named by `length` letters.
Book many_sheets(int count, int length) {
  Book b;
  const QByteArray sheet = "<sheet name=\"" + letters(length, 's') + "\" sheetId=\"1\" r:id=\"rId1\"/>";
  b.sheets = sheet.repeated(count);
  return b;
}

struct NamesCase {
  const char* name;
  std::function<Book()> book;
  const char* refusal;  // a part of the error text, or nullptr: the workbook opens
  QStringList sheets = {};  // its sheet names, when it opens (the first and the last when many)
  int count = 0;            // and how many, when more than two
};
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

// A relationship target of `length` characters, which the archive holds.
Book target_of_length(std::int64_t length) {
  const QByteArray target = "worksheets/" + letters(length - 15, 't') + ".xml";
  Book b = second_sheet("T", "rId2", target);
  b.extra.push_back({"xl/" + target, sheet_after_data("")});
  return b;
}

const NamesCase kNamesCases[] = {
    // Each name the reader keeps from these parts within its cap opens, and
    // one character more is refused in the part that holds it.
    {"ContentTypeAtTheCap",
     [] { Book b; b.types += "<Override PartName=\"/p\" ContentType=\"" + letters(limits::kMaxXlsxPartNameChars) + "\"/>"; return b; },
     nullptr, {"S"}},
    {"ContentTypeOverTheCap",
     [] { Book b; b.types += "<Override PartName=\"/p\" ContentType=\"" + letters(limits::kMaxXlsxPartNameChars + 1) + "\"/>"; return b; },
     "A content type is longer than 4096 characters in '[Content_Types].xml'"},
    {"DefaultContentTypeOverTheCap",
     [] { Book b; b.types += "<Default Extension=\"p\" ContentType=\"" + letters(limits::kMaxXlsxPartNameChars + 1) + "\"/>"; return b; },
     "A content type is longer than 4096 characters in '[Content_Types].xml'"},
    {"PartNameOverTheCap",
     [] { Book b; b.types += "<Override PartName=\"/" + letters(limits::kMaxXlsxPartNameChars) + "\" ContentType=\"t\"/>"; return b; },
     "A part name is longer than 4096 characters in '[Content_Types].xml'"},
    {"RelationshipTargetAtTheCap", [] { return target_of_length(limits::kMaxXlsxPartNameChars); }, nullptr, {"S", "T"}},
    {"RelationshipTargetOverTheCap", [] { return target_of_length(limits::kMaxXlsxPartNameChars + 1); },
     "A relationship target is longer than 4096 characters in 'xl/_rels/workbook.xml.rels'"},
    {"RelationshipTypeOverTheCap",
     [] { return second_sheet("T", "rId2", "worksheets/sheet1.xml", letters(limits::kMaxXlsxPartNameChars + 1)); },
     "A relationship type is longer than 4096 characters in 'xl/_rels/workbook.xml.rels'"},
    {"RelationshipIdAtTheCap",
     [] { return second_sheet("T", letters(limits::kMaxXlsxRelationshipIdChars, 'i'), "worksheets/sheet1.xml"); },
     nullptr, {"S", "T"}},
    {"RelationshipIdOverTheCap",
     [] {
       Book b;
       b.rels = "<Relationship Id=\"" + letters(limits::kMaxXlsxRelationshipIdChars + 1, 'i') + "\" Type=\"" +
                kWorksheetType + "\" Target=\"worksheets/sheet1.xml\"/>";
       return b;
     },
     "A relationship id is longer than 255 characters in 'xl/_rels/workbook.xml.rels'"},
    {"SheetsRelationshipIdOverTheCap",
     [] { return second_sheet("T", letters(limits::kMaxXlsxRelationshipIdChars + 1, 'i'), "worksheets/sheet1.xml"); },
     "A relationship id is longer than 255 characters in 'xl/workbook.xml'"},
    {"SheetNameAtTheCap",
     [] { return second_sheet(letters(limits::kMaxSheetNameChars), "rId1", "worksheets/sheet1.xml"); }, nullptr,
     {"S", QString(limits::kMaxSheetNameChars, u'n')}},
    // The cap counts characters, not the bytes of UTF-8.
    {"SheetNameOfChineseAtTheCap",
     [] { return second_sheet(QString(limits::kMaxSheetNameChars, u'\u8868').toUtf8(), "rId1", "worksheets/sheet1.xml"); },
     nullptr, {"S", QString(limits::kMaxSheetNameChars, u'\u8868')}},
    {"SheetNameOverTheCap",
     [] { return second_sheet(letters(limits::kMaxSheetNameChars + 1), "rId1", "worksheets/sheet1.xml"); },
     "A sheet name is longer than 1024 characters in 'xl/workbook.xml'"},
    {"SheetsAtTheirCount", [] { return many_sheets(limits::kMaxXlsxSheets, 1); }, nullptr, {"s", "s"},
     limits::kMaxXlsxSheets},
    {"SheetsOverTheirCount", [] { return many_sheets(limits::kMaxXlsxSheets + 1, 1); },
     "The workbook declares more than 65535 sheets in 'xl/workbook.xml'"},
    {"SheetNamesAtTheirTotal",
     [] { return many_sheets(static_cast<int>(limits::kMaxSheetNamesTotalChars / limits::kMaxSheetNameChars), limits::kMaxSheetNameChars); },
     nullptr, {QString(limits::kMaxSheetNameChars, u's'), QString(limits::kMaxSheetNameChars, u's')},
     static_cast<int>(limits::kMaxSheetNamesTotalChars / limits::kMaxSheetNameChars)},
    {"SheetNamesOverTheirTotal",
     [] {
       Book b = many_sheets(static_cast<int>(limits::kMaxSheetNamesTotalChars / limits::kMaxSheetNameChars), limits::kMaxSheetNameChars);
       b.sheets += "<sheet name=\"s\" sheetId=\"1\" r:id=\"rId1\"/>";
       return b;
     },
     "The sheet names of the workbook hold more than 2097152 characters in 'xl/workbook.xml'"},
    // Which sheets a workbook lists, as its relationships say.
    {"SheetsOfOneRelationship", [] { return second_sheet("T", "rId1", "worksheets/sheet1.xml"); }, nullptr, {"S", "T"}},
    {"SheetWithoutRelationshipIsLeftOut",
     [] { Book b; b.sheets += "<sheet name=\"N\" sheetId=\"2\"/>"; return b; }, nullptr, {"S"}},
    {"SheetOfATargetNotInTheArchiveIsLeftOut", [] { return second_sheet("T", "rId2", "worksheets/missing.xml"); },
     nullptr, {"S"}},
    {"SheetOfAnExternalRelationship",
     [] {
       Book b = second_sheet("T", "rId2", "worksheets/sheet1.xml");
       b.rels.replace("/>", " TargetMode=\"External\"/>");
       return b;
     },
     "The workbook names a sheet part 'rId2' that it does not hold"},
    {"SheetOfAnUndeclaredRelationship",
     [] { Book b; b.sheets += "<sheet name=\"T\" sheetId=\"2\" r:id=\"rId9\"/>"; return b; },
     "The workbook names a sheet part 'rId9' that it does not hold"},
    {"RelationshipIdGivenTwiceTakesTheLast",
     [] {
       Book b = second_sheet("T", "rId2", "worksheets/missing.xml");
       b.rels += "<Relationship Id=\"rId2\" Type=\"" + kWorksheetType + "\" Target=\"/xl/worksheets/sheet1.xml\"/>";
       return b;
     },
     nullptr, {"S", "T"}},
    {"ChartSheetListed",
     [] {
       Book b = second_sheet("C", "rId2", "chartsheets/sheet1.xml",
                             "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet");
       b.extra.push_back({"xl/chartsheets/sheet1.xml", "<chartsheet/>"});
       return b;
     },
     nullptr, {"S", "C"}},
    // The workbook part, by the first of the workbook types the content
    // types name, or by a default for the type.
    {"WorkbookByDefaultContentType",
     [] {
       Book b;
       b.types = "<Default Extension=\"xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
       return b;
     },
     nullptr, {"S"}},
    {"FirstOverrideOfTheWorkbookTypeCounts",
     [] {
       Book b;
       b.types += "<Override PartName=\"/xl/missing.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
       return b;
     },
     nullptr, {"S"}},
    {"NoWorkbookType", [] { Book b; b.types = "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"; return b; },
     "File contains no valid workbook part"},
};

class WorkbookNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(WorkbookNames, OpenedOrRefused) {
  const NamesCase& c = GetParam();
  try {
    const XlsxReader reader(book(c.book()));
    ASSERT_EQ(c.refusal, nullptr) << "opened, expected a refusal with \"" << c.refusal << "\"";
    const QStringList names = reader.sheetNames();
    if (c.count > 0) {
      ASSERT_EQ(names.size(), c.count);
      EXPECT_EQ(names.front(), c.sheets.front());
      EXPECT_EQ(names.back(), c.sheets.back());
    } else {
      EXPECT_EQ(names, c.sheets);
    }
    EXPECT_EQ(reader.readSheet(0).at(0, 0), QStringLiteral("1"));
  } catch (const IoError& e) {
    ASSERT_NE(c.refusal, nullptr) << "refused: " << e.what();
    EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Workbooks, WorkbookNames, ::testing::ValuesIn(kNamesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkbookNames, AChartSheetHoldsNoCells) {
  Book b = second_sheet("C", "rId2", "chartsheets/sheet1.xml",
                        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet");
  b.extra.push_back({"xl/chartsheets/sheet1.xml", "<chartsheet/>"});
  const XlsxReader reader(book(b));
  try {
    reader.readSheet(1);
    ADD_FAILURE() << "read a chart sheet";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("'C' is a chart sheet"), std::string::npos) << e.what();
  }
}

// Each part has the floor of its kind beside its base and share, and the
// next part starts from nothing again, the excuse of its kept texts too.
TEST(XmlBudget, FloorOfEachKindOfPart) {
  using trelvo::io::XmlBudget;
  trelvo::io::XmlAllowance a;
  a.base_elements = 10;
  a.base_markup = 100;
  a.elements_per_compressed_byte = 2;
  a.markup_per_compressed_byte = 30;
  a.kept_bytes_per_unit = 6;
  a.sheet_floor = {1'000, 10'000};
  a.shared_strings_floor = {500, 5'000};
  a.styles_floor = {200, 2'000};
  a.description_elements = a.description_passed_over = a.kept_units = qint64{1} << 40;
  const auto values = XmlBudget::Part::Values;
  struct Row {
    XmlBudget::Floor floor;
    qint64 elements, markup;  // with 3 compressed bytes
  };
  const Row rows[] = {{XmlBudget::Floor::None, 16, 190},
                      {XmlBudget::Floor::Sheet, 1'016, 10'190},
                      {XmlBudget::Floor::SharedStrings, 516, 5'190},
                      {XmlBudget::Floor::Styles, 216, 2'190}};
  XmlBudget budget(a);
  for (const Row& r : rows) {
    // A part read before, whose kept text excused all its bytes.
    budget.begin_part(0, XmlBudget::Floor::Sheet);
    EXPECT_FALSE(budget.fed(6'000));
    EXPECT_FALSE(budget.kept(6'000, 1'000));
    budget.begin_part(3, r.floor);
    for (qint64 i = 0; i < r.elements; ++i) ASSERT_FALSE(budget.element(values)) << i;
    EXPECT_TRUE(XmlBudget(budget).element(values));
    EXPECT_FALSE(budget.fed(r.markup));
    EXPECT_TRUE(XmlBudget(budget).fed(1));
  }
}

}  // namespace

// Cells out of order, repeated and emptied again: the table holds each place
// once, with the last value given there, in row-major order.
TEST(SparseTable, LastValueAtEachPlace) {
  const QByteArray rows =
      "<row r=\"3\"><c r=\"B3\"><v>1</v></c><c r=\"C3\"><v>2</v></c>"
      "<c r=\"B3\"/><c r=\"D3\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
      "<c r=\"A1\" t=\"inlineStr\"><is><t>b</t></is></c></row>";
  const Table t = XlsxReader(workbook(sheet_of(rows))).readSheet(0);
  EXPECT_EQ(t.height, 3);
  EXPECT_EQ(t.width, 4);
  ASSERT_EQ(t.cells.size(), 3u);
  EXPECT_EQ(t.at(0, 0), QStringLiteral("b"));
  EXPECT_FALSE(t.at(2, 1).has_value());
  EXPECT_EQ(t.at(2, 2), QStringLiteral("2"));
  EXPECT_EQ(t.at(2, 3), QStringLiteral("b"));
  // Equal stored texts share one string.
  EXPECT_EQ(t.at(0, 0)->constData(), t.at(2, 3)->constData());
  EXPECT_TRUE(std::is_sorted(t.cells.begin(), t.cells.end(), [](const auto& a, const auto& b) {
    return std::make_pair(a.row, a.col) < std::make_pair(b.row, b.col);
  }));
}
