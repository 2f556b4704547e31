// XLSX reading (stored values and their texts) and writing (one sheet of text).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cctype>
#include <functional>
#include <random>

#include "common/workbookparts.h"
#include "common/zipwriter.h"
#include "sheetgrid/io/exceldate.h"
#include "sheetgrid/io/xlsx.h"
#include "sheetgrid/io/xlsxcheck.h"
#include "sheetgrid/io/zipreader.h"

using trelvo::io::IoError;
using trelvo::io::Table;
using trelvo::io::TextRows;
using trelvo::io::XlsxReader;

namespace {

// Builds the fixture path from the TRELVO_SOURCE_DIR environment variable and the tests/data
// folder under it, so the test does not depend on the folder it runs in.
QString data_path(const QString& name) {
  return QString::fromLocal8Bit(qgetenv("TRELVO_SOURCE_DIR")) + QStringLiteral("/tests/data/") + name;
}

std::vector<std::vector<std::string>> texts(const Table& t) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : t.dense_rows()) {
    std::vector<std::string> r;
    for (int c = 0; c < t.width; ++c) {
      // A dense row may be shorter than the width, so the size check comes before the optional is
      // looked at.
      r.push_back(c < static_cast<int>(row.size()) && row[c] ? row[c]->toStdString() : "<none>");
    }
    out.push_back(r);
  }
  return out;
}

// The table of a one-sheet workbook, or the refusal's text.
std::string read_or_refusal(const QByteArray& sheet_rows) {
  // The workbook carries one shared string, "s", so a t="s" cell whose value is 0 has a string to
  // point at. Any IoError, whether from building or from reading, becomes "refused: " followed by
  // its message, so an accepted table and a refusal compare as one string.
  try {
    const QByteArray file =
        trelvo::test::one_sheet_workbook(trelvo::test::worksheet_part(sheet_rows), "<si><t>s</t></si>");
    std::string out;
    // Each cell is followed by "|" and each row ends in a newline, so a missing cell and an empty
    // text still read differently.
    const Table t = XlsxReader(file).readSheet(0);
    for (const auto& row : texts(t)) {
      for (const std::string& cell : row) out += cell + "|";
      out += "\n";
    }
    return out;
  } catch (const IoError& e) {
    return std::string("refused: ") + e.what();
  }
}

}  // namespace

// A cell with nothing inside (<c .../> or <c ...></c>) reads as the same
// cell with a blank inside (<c ...> </c>), which the reader takes the long
// way: the same table or the same refusal, whatever its reference, kind and
// style, and whatever value a cell before it left at its place.
TEST(XlsxRead, CellsWithNothingInsideReadAsWithABlankInside) {
  // These references are drawn most of the time and include no reference at all, lower case,
  // absolute, a place on an earlier row and an empty value.
  const char* const refs[] = {"", " r=\"B2\"", " r=\"b2\"", " r=\"$C$2\"", " r=\"A1\"", " r=\"XFD2\"", " r=\"\""};
  // These references are drawn only when rng() % 16 is 0, which is one draw in sixteen, so most
  // rounds still yield a table rather than a refusal.
  const char* const bad_refs[] = {" r=\"A0\"",  " r=\"1A\"",  " r=\"AAAA2\"", " r=\"C\"", " r=\"\xC3\xA9" "2\"",
                                  " r=\"A2x\"", " r=\" A2\"", " r=\"D1048577\""};
  const char* const kinds[] = {"", " t=\"n\"", " t=\"s\"", " t=\"b\"", " t=\"str\"", " t=\"inlineStr\"", " t=\"e\"",
                               " t=\"d\"", " t=\"zz\""};
  const char* const styles[] = {"", " s=\"0\"", " s=\"1\"", " s=\" 1 \"", " s=\"x\"", " s=\"99\""};
  const char* const values[] = {"<v>7</v>", "<v>0</v>", "<is><t>in</t></is>", "<v>x</v>"};
  std::mt19937 rng(11);
  // Draws one entry of any of the arrays above and returns it as a QByteArray, so it can be joined
  // to the other parts.
  const auto pick = [&rng](const auto& table) { return QByteArray(table[rng() % std::size(table)]); };
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    QByteArray nothing, blank;
    // Three rows, each with zero to four cells (rng() % 5).
    for (int row = 1; row <= 3; ++row) {
      const QByteArray open = "<row r=\"" + QByteArray::number(row) + "\">";
      nothing += open;
      blank += open;
      QByteArray last_ref;  // often the place of the cell before, to drop its value
      for (int n = static_cast<int>(rng() % 5); n > 0; --n) {
        // Once a previous reference exists, one draw in two reuses it. Otherwise fifteen draws in
        // sixteen take a good reference and one takes a bad one.
        const QByteArray ref = !last_ref.isNull() && rng() % 2 ? last_ref : rng() % 16 ? pick(refs) : pick(bad_refs);
        last_ref = ref;
        const QByteArray head = "<c" + ref + pick(kinds) + pick(styles);
        // One cell in three has a value, written the same way in both documents. The other two in
        // three differ only in form: either a self-closing cell or an empty element, against a
        // lone blank.
        if (rng() % 3 == 0) {
          const QByteArray valued = head + ">" + pick(values) + "</c>";
          nothing += valued;
          blank += valued;
        } else {
          nothing += head + (rng() % 2 ? "/>" : "></c>");
          blank += head + "> </c>";
        }
      }
      nothing += "</row>";
      blank += "</row>";
    }
    // The blank form gives the expected outcome. rfind at position 0 works as a starts-with test
    // for "refused".
    const std::string expected = read_or_refusal(blank);
    refused += expected.rfind("refused", 0) == 0;
    EXPECT_EQ(read_or_refusal(nothing), expected) << blank.toStdString();
  }
  // Both kinds of outcome were met.
  EXPECT_GT(refused, 20);
  // Together with the lower bound, this shows that over 400 rounds both accepted tables and
  // refusals were actually compared.
  EXPECT_LT(refused, 380);
}

namespace {

// Every U+FEFF of a text is kept, written as UTF-8 or as a reference: in a
// shared string, plain or in runs of their own as LibreOffice writes a text
// mixing scripts, in an inline string, in a formula's stored text and in a
// sheet's name; in a cell reference or row number it is kept too, so these
// are refused as no reference and no number.
TEST(XlsxRead, EveryByteOrderMarkOfATextIsKept) {
  // The loop repeats a seven-unit piece that ends in a mark until the text reaches 31,500 units,
  // so marks occur all through a long text.
  const QString mark(QChar(0xFEFF));
  QString long_text;
  while (long_text.size() < 31'500) long_text += QStringLiteral("ab\u4e2dcd\u6587") + mark;
  // The mark appears at the start, alone, doubled, at the end, between two characters, and
  // throughout the long text.
  const QString texts[] = {mark + QStringLiteral("start"), mark, mark + mark + QStringLiteral("double"),
                           QStringLiteral("end") + mark, QStringLiteral("\u4e2d") + mark + QStringLiteral("\u6587"),
                           long_text};
  for (const QString& text : texts) {
    for (const bool as_reference : {false, true}) {
      // Produces the text either as UTF-8 or with the three bytes of each mark replaced by the
      // character reference &#xFEFF;, so both spellings reach the reader.
      const auto xml = [as_reference](const QString& t) {
        QByteArray out = t.toUtf8();
        if (as_reference) out.replace("\xEF\xBB\xBF", "&#xFEFF;");
        return out;
      };
      // One run for each mark and for each stretch between marks.
      QByteArray runs;
      // A mark always forms a run of its own (end = i + 1). Any other character extends its run up
      // to the next mark. For example, "end" followed by a mark gives the runs "end" and the mark.
      for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i + 1;
        if (text[i] != mark[0]) {
          while (end < text.size() && text[end] != mark[0]) ++end;
        }
        // Each run has its own properties, which makes the string a rich-text one, and
        // xml:space="preserve" keeps a run's text as written.
        runs += "<r><rPr><sz val=\"10\"/></rPr><t xml:space=\"preserve\">" + xml(text.mid(i, end - i)) + "</t></r>";
        i = end;
      }
      // The same spelling is used by shared string 0, by the inline string at C1, by D1's stored
      // formula result and, when short, by the sheet name.
      const QByteArray v = xml(text);
      // A1 points at shared string 0 (plain) and B1 at shared string 1 (runs). C1 is inline and D1
      // holds a formula with stored text, so each of the four columns must read back as the whole
      // text.
      const QByteArray sheet = trelvo::test::worksheet_part(
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><t>" + v + "</t></is></c><c r=\"D1\" t=\"str\"><f>A1</f><v>" + v +
          "</v></c></row>");
      // Sheet names are short.
      const QByteArray name = text.size() < 100 ? v : QByteArray("S");
      const QByteArray file =
          trelvo::test::one_sheet_workbook(sheet, "<si><t>" + v + "</t></si><si>" + runs + "</si>", {}, name);
      // The label holds the first 20 units and the spelling used, so a failure names its case.
      const std::string what = text.left(20).toStdString() + (as_reference ? ", as references" : ", as UTF-8");
      XlsxReader reader(file);
      EXPECT_EQ(reader.sheetNames(), QStringList{text.size() < 100 ? text : QStringLiteral("S")}) << what;
      const Table t = reader.readSheet(0);
      for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(t.at(0, col).value_or(QStringLiteral("<none>")), text) << what << ", column " << col;
      }
    }
  }
  // A reference or row number holding one is no reference or number.
  EXPECT_EQ(read_or_refusal("<row r=\"1\"><c r=\"\xEF\xBB\xBF" "A1\"><v>1</v></c></row>"),
            "refused: Invalid cell coordinates (\xEF\xBB\xBF" "A1)");
  // A mark's bytes before the row number make the row number invalid, and the message quotes the
  // number as written.
  EXPECT_EQ(read_or_refusal("<row r=\"\xEF\xBB\xBF" "1\"><c><v>1</v></c></row>"),
            "refused: \xEF\xBB\xBF" "1 is not a valid row number");
}

// The expected rows are the texts Python's str gives for the stored values. Integers have no
// decimals, a small float is in exponent form, booleans are True and False, there are datetimes
// and a time, there is a timedelta, and inner blanks are kept. The empty fourth row still counts,
// and the width of 4 comes from the value in column D of row 5.
TEST(XlsxRead, OpenpyxlWorkbookGivesPythonsTexts) {
  XlsxReader reader(data_path("io/openpyxl_values.xlsx"));
  EXPECT_EQ(reader.sheetNames(), (QStringList{"Data", "Other"}));
  // The active sheet is index 1, the second name, which differs from the index that is read next.
  EXPECT_EQ(reader.activeSheet(), 1);
  const Table t = reader.readSheet(0);
  EXPECT_EQ(t.sheet_name, QStringLiteral("Data"));
  EXPECT_EQ(t.width, 4);
  const std::vector<std::vector<std::string>> expected = {
      {"3", "2.5", "1e-05", "<none>"},
      {"text", "True", "False", "<none>"},
      {"2024-03-01 12:30:00", "2020-01-02 00:00:00", "13:14:15", "<none>"},
      {"<none>", "<none>", "<none>", "<none>"},
      {"<none>", "<none>", "<none>", "1e+16"},
      {"<none>", "1 day, 2:00:04", "<none>", "<none>"},
      {"-12", "  two blanks  ", "<none>", "<none>"}};
  EXPECT_EQ(texts(t), expected);
  // Only B2 holds a value, yet the table starts at A1: empty leading rows and columns are part of
  // its extent.
  EXPECT_EQ(texts(reader.readSheet(1)), (std::vector<std::vector<std::string>>{{"<none>", "<none>"}, {"<none>", "x"}}));
}

// The workbook counts days from the 1904 epoch, which gives this date text.
TEST(XlsxRead, Epoch1904) {
  XlsxReader reader(data_path("io/openpyxl_1904.xlsx"));
  EXPECT_EQ(texts(reader.readSheet(0)), (std::vector<std::vector<std::string>>{{"2001-02-03 04:05:06"}}));
}

// Conditional formats (<dxfs>) declare number formats under the ids of the
// cells' own formats; a cell's format comes from <numFmts> and the built-ins.
TEST(XlsxRead, ConditionalFormatsLeaveCellFormatsAlone) {
  // Both cells must read as plain numbers, because the formats declared under <dxfs> share ids
  // with the cells' formats.
  XlsxReader reader(data_path("io/openpyxl_dxf_formats.xlsx"));
  EXPECT_EQ(texts(reader.readSheet(0)), (std::vector<std::vector<std::string>>{{"2.5", "2.5"}}));
}

TEST(XlsxRead, SheetIndexOutOfRangeThrows) {
  XlsxReader reader(data_path("io/openpyxl_values.xlsx"));
  // Index 2 is one past the two sheets, and -1 is below the first.
  EXPECT_THROW(reader.readSheet(2), IoError);
  EXPECT_THROW(reader.readSheet(-1), IoError);
}

// serial is the day number, mac1904 selects the 1904 epoch, and duration asks for timedelta-style
// text.
struct SerialCase {
  const char* name;
  double serial;
  bool mac1904;
  bool duration;
  const char* text;  // nullptr: outside the dates that can be held
};

class ExcelSerial : public ::testing::TestWithParam<SerialCase> {};

TEST_P(ExcelSerial, GivesOpenpyxlsText) {
  const auto& c = GetParam();
  // The result is empty when the serial is outside the dates that can be held. For example, serial
  // 60 (the 1900 leap day that never was) gives the same text as 59, and serial 0.999999999 rounds
  // up to 1900-01-01 00:00:00.
  const auto text = trelvo::io::excel_serial_text(c.serial, c.mac1904, c.duration);
  if (!c.text) {
    EXPECT_FALSE(text.has_value());
  } else {
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->toStdString(), c.text);
  }
}

// Texts checked against str(openpyxl.utils.datetime.from_excel(...)).
INSTANTIATE_TEST_SUITE_P(
    Dates, ExcelSerial,
    ::testing::Values(SerialCase{"day_one", 1, false, false, "1900-01-01 00:00:00"},
                      SerialCase{"before_leap_bug", 59, false, false, "1900-02-28 00:00:00"},
                      SerialCase{"fictitious_leap_day", 60, false, false, "1900-02-28 00:00:00"},
                      SerialCase{"after_leap_bug", 61, false, false, "1900-03-01 00:00:00"},
                      SerialCase{"modern", 45352.5208333333, false, false, "2024-03-01 12:30:00"},
                      SerialCase{"milliseconds", 45352.000005787, false, false, "2024-03-01 00:00:00.500000"},
                      SerialCase{"time_only", 0.75, false, false, "18:00:00"},
                      SerialCase{"zero", 0, false, false, "00:00:00"},
                      SerialCase{"rounds_to_next_day", 0.999999999, false, false, "1900-01-01 00:00:00"},
                      SerialCase{"negative", -1.5, false, false, "1899-12-28 12:00:00"},
                      SerialCase{"mac_epoch", 0.5, true, false, "12:00:00"},
                      SerialCase{"mac_day", 1, true, false, "1904-01-02 00:00:00"},
                      SerialCase{"year_9999", 2958465, false, false, "9999-12-31 00:00:00"},
                      SerialCase{"past_year_9999", 2958466, false, false, nullptr},
                      SerialCase{"before_year_1", -693595, false, false, nullptr},
                      SerialCase{"duration", 1.08338, false, true, "1 day, 2:00:04.032000"},
                      SerialCase{"duration_negative", -0.25, false, true, "-1 day, 18:00:00"},
                      SerialCase{"duration_days", 3, false, true, "3 days, 0:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// code is a number format, and date and duration are the answers the two predicates must give for
// it.
struct FormatCase {
  const char* code;
  bool date;
  bool duration;
};

class NumberFormat : public ::testing::TestWithParam<FormatCase> {};

// Both predicates are checked on each code. "[h]:mm:ss" counts as both a date and a duration,
// while quoted text, an escaped d, a colour tag before 0.0, a lone d and a second section do not
// make a date.
TEST_P(NumberFormat, ClassifiedAsOpenpyxlDoes) {
  EXPECT_EQ(trelvo::io::is_date_format(GetParam().code), GetParam().date) << GetParam().code;
  EXPECT_EQ(trelvo::io::is_duration_format(GetParam().code), GetParam().duration) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Codes, NumberFormat,
                         ::testing::Values(FormatCase{"yyyy-mm-dd", true, false}, FormatCase{"General", false, false},
                                           FormatCase{"0.00", false, false}, FormatCase{"[h]:mm:ss", true, true},
                                           FormatCase{"\"days\" 0", false, false}, FormatCase{"[Red]0.0", false, false},
                                           FormatCase{"0\\d", false, false}, FormatCase{"d", false, false},
                                           FormatCase{"0;dd", false, false}, FormatCase{"[$-409]mmm d", true, false}));

// dir is declared before path because path is built from it, and members are initialised in
// declaration order. The folder and its files are removed when each test ends.
class XlsxWrite : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = dir.filePath("out.xlsx");
};

TEST_F(XlsxWrite, RoundTripKeepsTextsAndPlaces) {
  // The rows hold an empty text, a lone blank, text starting with "=", a number-like text with a
  // trailing zero and a line break.
  const TextRows rows = {{"x", "", "3"}, {" ", "=A1*2", "2.50"}, {"", "\xE4\xB8\xAD", "line\nbreak"}};
  trelvo::io::write_xlsx(path, rows);
  XlsxReader reader(path);
  EXPECT_EQ(reader.sheetNames(), QStringList{"Sheet1"});
  // Both the empty text and the lone blank read back as no value. "=A1*2" and "2.50" come back
  // exactly as written texts.
  const std::vector<std::vector<std::string>> expected = {
      {"x", "<none>", "3"}, {"<none>", "=A1*2", "2.50"}, {"<none>", "\xE4\xB8\xAD", "line\nbreak"}};
  EXPECT_EQ(texts(reader.readSheet(0)), expected);
}

// The byte budget given to the reader bounds the file read as well.
TEST_F(XlsxWrite, FileOverTheGivenBudgetIsNotRead) {
  // The file's real size is taken from disk, so a budget of size - 1 is just under it.
  trelvo::io::write_xlsx(path, {{"x"}});
  const qint64 size = QFileInfo(path).size();
  try {
    // The constructor alone must throw, before any sheet is read.
    XlsxReader(path, size - 1);
    FAIL() << "read a file over the budget";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(std::to_string(size - 1) + " bytes a table file may hold"), std::string::npos)
        << e.what();
  }
  // A budget well over the size reads the file normally.
  EXPECT_EQ(XlsxReader(path, size * 100).sheetNames(), QStringList{"Sheet1"});
}

TEST_F(XlsxWrite, AllEmptyGivesASheetWithoutCells) {
  // A single empty text gives a sheet with no cells, so the table is empty and its width is 0.
  trelvo::io::write_xlsx(path, {{""}});
  const Table t = XlsxReader(path).readSheet(0);
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.width, 0);
}

struct RefusedWrite {
  const char* name;
  TextRows rows;
};

class XlsxWriteRefused : public ::testing::TestWithParam<RefusedWrite> {};

// A refused write must leave the earlier file readable with its old value and add no other file,
// hidden ones included.
TEST_P(XlsxWriteRefused, ThrowsAndKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.xlsx");
  trelvo::io::write_xlsx(path, {{"old"}});
  EXPECT_THROW(trelvo::io::write_xlsx(path, GetParam().rows), IoError);
  EXPECT_EQ(texts(XlsxReader(path).readSheet(0)), (std::vector<std::vector<std::string>>{{"old"}}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, XlsxWriteRefused,
    ::testing::Values(RefusedWrite{"text_over_32767", {{QString(32768, u'a')}}},
                      RefusedWrite{"nul", {{QStringLiteral("a") + QChar(0) + QStringLiteral("z")}}},
                      RefusedWrite{"escapes_past_32767", {{QString(32762, u'a') + QChar(0xFFFE)}}},
                      RefusedWrite{"lone_surrogate", {{QString(QChar(0xD800))}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XlsxWrite, TextAtThe32767LimitIsWritten) {
  trelvo::io::write_xlsx(path, {{QString(32767, u'a')}});
  EXPECT_EQ(XlsxReader(path).readSheet(0).dense_rows()[0][0]->size(), 32767);
}

TEST_F(XlsxWrite, ColumnPastTheLastIsRefused) {
  // The row has 16385 entries, all empty except the last.
  std::vector<QString> row(16385);
  row.back() = QStringLiteral("x");
  EXPECT_THROW(trelvo::io::write_xlsx(path, {row}), IoError);
  // A refused write here leaves no file at a path that held none.
  EXPECT_FALSE(QFile::exists(path));
}

// The rows of the small real save the check's tests tamper with, and that
// save's bytes.
const TextRows kSmallSaveRows = {{"abc", "x"}, {"", "7"}};
// Writes kSmallSaveRows to a temporary file and returns its bytes, or an empty array if the file
// cannot be opened. Callers assert that it is not empty. The folder goes away on return, but the
// bytes are already held.
QByteArray small_save() {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.xlsx");
  trelvo::io::write_xlsx(path, kSmallSaveRows);
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The check of a save passes a workbook only when it loads back as
// written. Each file is a real save with one member changed and the archive
// rebuilt, sizes and CRCs right, so that only the load can tell.
struct TamperedSave {
  const char* name;
  const char* member;
  // Matching the first occurrence only puts each change in exactly one place.
  QByteArray from;  // the first occurrence is replaced
  QByteArray to;
  // fault is a piece of text that the check's error message must contain.
  const char* fault;
};
// Lets gtest print the case's name instead of its byte arrays.
void PrintTo(const TamperedSave& t, std::ostream* os) { *os << t.name; }

const TamperedSave kTampered[] = {
    {"TextOfACell", "xl/sharedStrings.xml", ">abc<", ">abd<", "the cell A1 loads back as another text"},
    {"DocumentTypeTheLoadRefuses", "xl/worksheets/sheet1.xml", "<worksheet", "<!DOCTYPE worksheet><worksheet",
     "Document type declarations are not allowed"},
    {"EntityTheLoadRefuses", "xl/sharedStrings.xml", "<sst", "<!DOCTYPE sst [<!ENTITY e \"x\">]><sst",
     "Document type declarations are not allowed"},
    {"PlaceOfACell", "xl/worksheets/sheet1.xml", "r=\"B2\"", "r=\"C2\"", "the cell B2 does not load back"},
    {"CellThatWasNeverWritten", "xl/worksheets/sheet1.xml", "</sheetData>",
     "<row r=\"5\"><c r=\"D5\" t=\"inlineStr\"><is><t>z</t></is></c></row></sheetData>",
     "a cell at D5 that was not written"},
};

class XlsxWriteCheck : public ::testing::TestWithParam<TamperedSave> {};

// The untouched save must pass first, so a failure afterwards can come only from the one changed
// member.
TEST_P(XlsxWriteCheck, SaveThatLoadsBackOtherwiseFails) {
  const TextRows& rows = kSmallSaveRows;
  const QByteArray saved = small_save();
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_NO_THROW(trelvo::io::check_written_xlsx(saved, rows));

  trelvo::io::ZipReader zip(saved, 1 << 30);
  std::vector<trelvo::test::ZipMember> members;
  for (const QString& name : zip.names()) {
    QByteArray data = zip.read(name);
    if (name == QLatin1String(GetParam().member)) {
      const qsizetype at = data.indexOf(GetParam().from);
      // Asserting that the text is found keeps a case from quietly testing an unchanged save.
      ASSERT_GE(at, 0) << data.constData();
      data.replace(at, GetParam().from.size(), GetParam().to);
    }
    members.push_back({name.toUtf8(), data, true});
  }
  try {
    // zip_archive rebuilds the archive with correct sizes and CRCs, so only loading it back can
    // reveal the change.
    trelvo::io::check_written_xlsx(trelvo::test::zip_archive(members), rows);
    FAIL() << "passed";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().fault), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, XlsxWriteCheck, ::testing::ValuesIn(kTampered),
                         [](const auto& info) { return std::string(info.param.name); });

// The members the load reads through are checked by it: a save whose sheet
// or shared strings hold a wrong CRC-32 fails.
TEST(XlsxWriteCheckMembers, WrongCrcOfAMemberTheLoadReads) {
  const TextRows& rows = kSmallSaveRows;
  const QByteArray saved = small_save();
  ASSERT_FALSE(saved.isEmpty());
  // Each member gets its own archive, and every other member is stored with its right CRC.
  for (const char* wrong : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
    trelvo::io::ZipReader zip(saved, 1 << 30);
    std::vector<trelvo::test::ZipMember> members;
    std::vector<trelvo::test::PackedMember> packed;
    for (const QString& name : zip.names()) {
      const QByteArray data = zip.read(name);
      if (name != QLatin1String(wrong)) {
        members.push_back({name.toUtf8(), data, true});
        continue;
      }
      const auto crc = static_cast<std::uint32_t>(
          crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
      // XOR with 1 flips one bit of the stated CRC, while the deflated body and size stay right.
      packed.push_back({name.toUtf8(), trelvo::test::zipdetail::raw_deflate(data), crc ^ 1u,
                        static_cast<std::uint32_t>(data.size())});
    }
    // Exactly one member must have been packed, which proves the save holds the named member.
    ASSERT_EQ(packed.size(), 1u) << wrong;
    try {
      trelvo::io::check_written_xlsx(trelvo::test::zip_archive(members, packed), rows);
      // ADD_FAILURE rather than FAIL, so the loop goes on to the second member.
      ADD_FAILURE() << wrong << " passed";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find("Bad CRC-32 for file '" + std::string(wrong) + "'"), std::string::npos)
          << e.what();
    }
  }
}

// A real save with one member rebuilt by `damage` (given its inflated bytes,
// it returns the member as it goes into the archive); every other member is
// deflated again, sizes and CRCs right.
QByteArray save_with_member(const QByteArray& saved, const QString& damaged,
                            const std::function<trelvo::test::PackedMember(const QByteArray&)>& damage) {
  trelvo::io::ZipReader zip(saved, 1 << 30);
  std::vector<trelvo::test::ZipMember> members;
  std::vector<trelvo::test::PackedMember> packed;
  for (const QString& name : zip.names()) {
    const QByteArray data = zip.read(name);
    if (name == damaged) {
      packed.push_back(damage(data));
      // The damage returns a member without a name, as deflated() does, so the name is set here.
      packed.back().name = name.toUtf8();
    } else {
      members.push_back({name.toUtf8(), data, true});
    }
  }
  // This is reported as a failure, but an archive is still returned, so the test runs on and fails
  // on the check.
  if (packed.size() != 1) ADD_FAILURE() << "the save holds no member " << damaged.toStdString();
  return trelvo::test::zip_archive(members, packed);
}

std::uint32_t crc_of(const QByteArray& data) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
}

// The name is left empty for the caller. The CRC and size describe the inflated data, so the
// member is right unless the damage then changes it.
trelvo::test::PackedMember deflated(const QByteArray& data) {
  return {{}, trelvo::test::zipdetail::raw_deflate(data), crc_of(data), static_cast<std::uint32_t>(data.size())};
}

// A damage of one member and the fault the check names (%1: the member).
struct MemberDamage {
  const char* name;
  // Takes the inflated bytes and returns the member as stored; %1 in fault is replaced by the
  // member's path.
  std::function<trelvo::test::PackedMember(const QByteArray&)> damage;
  const char* fault;
};

const MemberDamage kDamages[] = {
    {"WrongCrc",
     [](const QByteArray& data) {
       auto m = deflated(data);
       m.crc ^= 1u;
       return m;
     },
     "Bad CRC-32 for file '%1'"},
    // An ampersand that starts no reference, CRC right.
    {"BadXml",
     [](QByteArray data) {
       const qsizetype at = data.lastIndexOf("><");
       if (at < 0) ADD_FAILURE() << data.constData();
       // The member is deflated after the insertion, so its CRC matches the damaged bytes and only
       // parsing the XML can catch the stray ampersand.
       return deflated(data.insert(at + 1, '&'));
     },
     " in '%1' (line "},
    // The deflate stream cut in half, the directory stating the half.
    {"CutShort",
     [](const QByteArray& data) {
       auto m = deflated(data);
       // Only the body is halved. The CRC and the stated inflated size stay those of the whole
       // member.
       m.body.truncate(m.body.size() / 2);
       return m;
     },
     "The archive is damaged: the data of '%1' runs past the"},
};

// Members the load does not read are checked beside it: a save with any of
// them damaged fails.
struct DamagedSaveMember {
  const char* member;
  // Points into kDamages, which lives for the whole program, so the parameter may hold the
  // pointer.
  const MemberDamage* damage;
};
void PrintTo(const DamagedSaveMember& d, std::ostream* os) { *os << d.member << ' ' << d.damage->name; }

class XlsxWriteCheckUnreadMembers : public ::testing::TestWithParam<DamagedSaveMember> {};

TEST_P(XlsxWriteCheckUnreadMembers, DamagedMemberFailsTheCheck) {
  const TextRows& rows = kSmallSaveRows;
  const QByteArray saved = small_save();
  ASSERT_FALSE(saved.isEmpty());
  const QString member = QLatin1String(GetParam().member);
  const QByteArray damaged = save_with_member(saved, member, GetParam().damage->damage);
  // The expected message is the damage's fault with the member's path put in place of %1.
  const std::string fault = QString::fromLatin1(GetParam().damage->fault).arg(member).toStdString();
  try {
    trelvo::io::check_written_xlsx(damaged, rows);
    FAIL() << "passed";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
  }
}

// Every member paired with every damage: 4 × 3 gives 12 cases.
std::vector<DamagedSaveMember> damaged_save_members() {
  std::vector<DamagedSaveMember> out;
  for (const char* member : {"docProps/app.xml", "docProps/core.xml", "_rels/.rels", "xl/theme/theme1.xml"}) {
    for (const MemberDamage& d : kDamages) out.push_back({member, &d});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Saves, XlsxWriteCheckUnreadMembers, ::testing::ValuesIn(damaged_save_members()),
                         [](const auto& info) {
                           std::string name = std::string(info.param.member) + "_" + info.param.damage->name;
                           for (char& c : name) {
                             // Test names may hold only letters, digits and underscores, so for
                             // example "_rels/.rels_BadXml" becomes "_rels__rels_BadXml".
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST_F(XlsxWrite, UnwritableFolderThrows) {
  // The missing folder is never created, so the write cannot open its file and throws.
  EXPECT_THROW(trelvo::io::write_xlsx(dir.filePath("missing/out.xlsx"), {{"1"}}), IoError);
}

}  // namespace
