#pragma once
// Every size limit of the system, in one place. The loaders, the grid, the
// evaluator and the chart read them from here.
#include <cstddef>
#include <cstdint>

namespace trelvo::limits {

// Largest grid the loaders and paste will build (rows x columns).
inline constexpr int kMaxRows = 1'048'576;
inline constexpr int kMaxCols = 16'384;
inline constexpr std::int64_t kMaxCells = 20'000'000;

// True when a grid of `rows` rows and `cols` columns is within the three
// limits above.
constexpr bool fits_grid(std::int64_t rows, std::int64_t cols) {
  return rows <= kMaxRows && cols <= kMaxCols && rows * cols <= kMaxCells;
}

// What the grid holds, the one bound for every way cells are filled: a load
// places at most this many non-empty cells, and typing, paste, column paste
// and formula fill are refused where they would pass it, so that every grid
// saved loads again. Each filled cell is an item of a few hundred bytes, well
// below kMaxCells; a sheet of 1,048,576 x 2 cells fits.
inline constexpr std::int64_t kMaxFilledCells = 2'100'000;

// Most UTF-16 units of cell text the grid holds, summed over its filled cells
// (each as a save writes it: a formula's result), with the same reach as
// kMaxFilledCells: a sheet of 2,000,000 cells of 60 characters still loads.
inline constexpr std::int64_t kMaxTextUnits = 128LL * 1024 * 1024;

// Formula work one load may do, in units of one character of formula text
// checked or evaluated, or one reference read. Each distinct formula text is
// checked once and a formula without references evaluated once, so a text
// shared by many cells costs little; past the budget the load is refused.
// The whole budget costs about two seconds; a table of kMaxFilledCells
// distinct short formulas such as =B1048576*2 (11 characters checked, 10
// evaluated, one reference each) stays within it.
inline constexpr std::int64_t kMaxLoadFormulaWork = 48LL * 1024 * 1024;
static_assert(kMaxFilledCells * (11 + 10 + 1) <= kMaxLoadFormulaWork);

// The memory a load needs before the grid grows, as the load estimates it:
// bytes per place of the grown grid (its item pointer, twice while the list
// grows), bytes per placed cell or header item (the item, its texts' role
// data and the allocator's share), and the reserve that must stay free
// beyond the estimate. A load whose estimate plus reserve does not fit the
// address-space limit or the system's available memory is refused.
inline constexpr std::int64_t kLoadPlaceBytes = 16;
inline constexpr std::int64_t kLoadItemBytes = 512;
inline constexpr std::int64_t kLoadMemoryReserve = 128LL * 1024 * 1024;

// The memory a save needs, as its check estimates it before it starts
// (against the same reserve): bytes per place of the content rectangle (the
// cell texts handed to the writer, their data shared with the cells), and
// for each format's work bytes per filled cell and per UTF-16 unit of its
// text, a unit taken at its widest in UTF-8 (three bytes). Set from the
// growth of the resident size and of the address space measured on saves of
// 10,000 to 400,000 rows of short numbers, of texts of 70 characters, of one
// repeated text and of texts of 2,000 characters: the estimates come to 1.2
// to 2 times what those saves took (up to 4 times for long texts of ASCII
// characters).
// - CSV: the file's text built whole, as UTF-16 and then as UTF-8 (2.9
//   bytes a unit measured), a place taking two units (a blank and a comma);
// - XLS: the BIFF stream and the file around it, with the table of shared
//   strings (123 bytes a cell and 3.6 a unit measured);
// - XLSX, writing: each cell's escaped UTF-8 text prepared for the workbook
//   library (16 bytes a cell and the text), and the library's own cell and
//   shared string, which hold the text twice (118 bytes a cell of one
//   repeated text, 204 of distinct numbers, 347 of 70 characters);
// - XLSX, the check that loads the file back once the library is done (81
//   bytes a cell and 4.1 a unit measured).
struct SaveBytes {
  std::int64_t per_place;
  std::int64_t per_cell;
  std::int64_t per_unit;
};
inline constexpr std::int64_t kSavePlaceBytes = 32;
inline constexpr SaveBytes kSaveCsvBytes{14, 0, 7};
inline constexpr SaveBytes kSaveXlsBytes{0, 160, 6};
inline constexpr SaveBytes kSaveXlsxWriterBytes{0, 16 + 216, 3 + 2 * 3};
inline constexpr SaveBytes kSaveXlsxCheckBytes{0, 96, 6};

// Longest cell text the XLSX reader accepts (a shared or inline string, in
// UTF-16 units, after its escapes are resolved).
inline constexpr std::size_t kMaxCellTextUnits = 32'767 * 4;

// Longest CSV value the reader takes, in code points (Python's
// field_size_limit).
inline constexpr std::int64_t kMaxCsvFieldChars = 131'072;

// Longest cell text an XLSX workbook stores, in code points.
inline constexpr std::int64_t kMaxXlsxCellChars = 32'767;

// Decompressed bytes read from one workbook (counted while streaming); also
// the largest table file (CSV or workbook) read into memory.
inline constexpr std::int64_t kMaxDecompressedBytes = 512LL * 1024 * 1024;

// Symbolic links a save follows to find the file it replaces, folders and
// the final name together: the system's own bound for one path lookup (the
// kernel's MAXSYMLINKS), so a save reaches every file a load opens, and a
// path that needs more (a loop among links) fails as opening it does.
inline constexpr int kMaxSaveLinkHops = 40;

// The XLS (BIFF8) format's own bounds: rows and columns of a sheet, UTF-16
// units of one cell text, worksheets of a workbook (16-bit sheet indexes);
// and the most shared strings read from one workbook.
inline constexpr int kXlsMaxRows = 65'536;
inline constexpr int kXlsMaxCols = 256;
inline constexpr int kXlsMaxCellChars = 32'767;
inline constexpr int kXlsMaxSheets = 65'535;
inline constexpr std::size_t kMaxSharedStrings = 4'000'000;

// XLSX workbooks: the most shared strings and the most characters they hold
// together (as many as one load places, so that every workbook saved from a
// grid that loaded reads again), the most cell styles (<xf> of <cellXfs>)
// and custom number formats, and the longest number format code.
inline constexpr std::size_t kMaxXlsxSharedStrings = 4'000'000;
inline constexpr std::size_t kMaxXlsxSharedStringChars = static_cast<std::size_t>(kMaxTextUnits);
inline constexpr std::size_t kMaxXlsxCellStyles = 1'000'000;
inline constexpr std::size_t kMaxXlsxNumberFormats = 100'000;
inline constexpr std::size_t kMaxNumberFormatChars = 4096;

// Characters of all custom number format codes of a workbook together, each
// of which the reader scans: 1,024 codes at the longest, or every one of
// kMaxXlsxNumberFormats at 41 characters (a spreadsheet program keeps a few
// hundred codes of at most 255).
inline constexpr std::size_t kMaxNumberFormatTotalChars = 4 * 1024 * 1024;

// XLSX workbooks: the sheets a workbook declares, and the names the reader
// keeps from the parts that describe them, in UTF-16 units.
// - Sheets: as many as an XLS workbook holds (LibreOffice makes at most
//   10,000; real workbooks hold some tens).
// - One sheet name: Excel's are at most 31 characters, an XLS sheet name at
//   most 255; this is 1,024.
// - All sheet names together, which the sheet chooser lays out as one list
//   (about 0.2 microseconds a character): every one of kMaxXlsxSheets
//   sheets named with Excel's 31 characters fits, or 2,048 sheets of the
//   longest names.
// - A content type, a part name, a relationship's type or target: the
//   names of the package's parts and their URIs, under 100 characters in
//   real workbooks; this is 4,096, a path as long as Linux takes.
// - A relationship id: rId1, rId2, ... in real workbooks; this is 255.
inline constexpr int kMaxXlsxSheets = kXlsMaxSheets;
inline constexpr std::int64_t kMaxSheetNameChars = 1024;
inline constexpr std::int64_t kMaxSheetNamesTotalChars = 2 * 1024 * 1024;
inline constexpr std::int64_t kMaxXlsxPartNameChars = 4096;
inline constexpr std::int64_t kMaxXlsxRelationshipIdChars = 255;

// XML parts of a workbook: the most attributes of one element, namespace
// declarations in scope at once, element nesting depth, and the longest text
// run (characters or CDATA between two tags) and markup (one tag, comment or
// processing instruction), in code units of the part's encoding. The text
// run holds a cell text of kMaxCellTextUnits characters written as character
// references.
inline constexpr int kMaxXmlAttributes = 64;
inline constexpr int kMaxXmlNamespaceDeclarations = 128;
inline constexpr int kMaxXmlDepth = 128;
inline constexpr std::int64_t kMaxXmlTextRun = 2 * 1024 * 1024;
inline constexpr std::int64_t kMaxXmlMarkup = 1024 * 1024;

// Longest name in a workbook's XML, in bytes of UTF-8: an element's or an
// attribute's name with its prefix, and a namespace name (the URI a prefix
// is bound to). The names of real workbooks are a few to some tens of bytes
// (x14ac:dyDescent; the longest namespace names are under 80); a name past
// this is refused as the parser reports its tag, before the reader keeps
// it. The reader keeps a name once, as its bytes, in a table of at most
// 4,096 names (16 MiB at the longest).
inline constexpr std::int64_t kMaxXmlNameBytes = 4096;

// Memory the XML parser (expat) may hold for one part. Besides its buffer
// (a piece and at most the longest token: at most about 6 MiB, for a text
// run of kMaxXmlTextRun) it keeps every distinct element and attribute name
// it meets for the part's life, which in real parts take some kilobytes: it
// holds about 200 KB for every part of the workbooks programs write. A part
// whose distinct names would take it past this is refused, so that ever new
// names, each within kMaxXmlNameBytes, cannot make it grow with the part
// (deflate packs such names up to 500 to 1).
inline constexpr std::int64_t kMaxXmlParserBytes = 64LL * 1024 * 1024;

// XML of one load (the parts read when a workbook is opened and the sheet
// then read): what parsing may cost follows from the file alone, never from
// what was read before, so that a small file cannot buy a long parse and a
// file a program writes is never refused for what it holds. Each part may
// hold a floor set by the grid's limits, whatever it compresses to, and
// beyond it an amount bounded by the bytes it takes in the archive (its
// compressed size as the archive's directory states it, or its size when
// stored), as zip-bomb guards bound the inflate ratio:
// - elements: its floor, kXmlPartBaseElements, and
//   kXmlElementsPerCompressedByte a compressed byte;
// - markup, every byte fed to the parser except the XML of the texts the
//   load keeps (tags with the blanks inside them, attribute text, blanks
//   between tags, comments, formulas, numbers and shared-string indices, and
//   other text the reader does not keep as text): its floor,
//   kXmlPartBaseMarkupBytes, and kXmlMarkupBytesPerCompressedByte a
//   compressed byte. A kept text (a text value, a shared string) is excused
//   for at most kXmlKeptBytesPerUnit bytes of XML a UTF-16 unit it gives:
//   three for literal UTF-8, six for the predefined entities real writers
//   use (&quot;), seven for the escape writers give a control character
//   (_x000D_ is one character);
// - the kept texts themselves are bounded by the grid's text limit, not by
//   the archive: the texts read from the parts of values in one load, every
//   one the reader takes (also those it drops or overwrites later), hold at
//   most kMaxXmlKeptUnits UTF-16 units once their escapes are decoded, the
//   grid's own kMaxTextUnits. A number's text, a shared string's index or a
//   truth value is no kept text but markup, so nothing beside the grid's text
//   needs room there.
//
// The floors. Deflate packs a block repeated within its window up to about
// 1,030 times, so a sheet of equal rows, each without its optional
// reference, compresses some 1,000 times whichever level wrote it, past any
// share a program's usual output needs. A part may therefore always hold what
// the largest grid one load fills needs of it, written in the plainest form
// a reader takes (no references, no styles, one element a value), counted
// from the grid's own limits:
// - a sheet: kMaxRows rows (<row></row>) and kMaxFilledCells cells, each the
//   longest of a number (<c><v></v></c> around the longest text of a double,
//   kMaxNumberTextChars), a text written inline (<c t="inlineStr"><is><t>
//   </t></is></c>, three elements) and a shared string's index (the digits of
//   kMaxFilledCells);
// - the shared strings: a text for every cell (<si><t></t></si>);
// - the styles, from the reader's own caps: kMaxXlsxCellStyles cell styles
//   (<xf numFmtId=""/> naming the highest custom format),
//   kMaxXlsxNumberFormats formats (<numFmt numFmtId="" formatCode=""/>) and
//   kMaxNumberFormatTotalChars characters of their codes.
// The parts that only name the others (content types, workbook,
// relationships) need no floor: a few elements a sheet.
// The shares bound what a part holds beyond its floor. They come from
// workbooks written by LibreOffice 7.4 and Gnumeric, deflated as the
// programs do, with a wide margin. Per compressed byte: LibreOffice's
// rich-text shared strings (it writes each text that mixes Chinese with
// digits or Latin letters as one run a script, 19 elements a label such as
// 样品-000123-的一) hold 5.5 elements and 94 bytes of markup; its rich-text
// cells (bold, red italic, underlined runs) 4.8 and 78, Gnumeric's 1.5 and
// 43; formatted rows written without values 0.36 to 0.45 elements and 9 to
// 46 bytes; formula sheets 7 to 76 bytes (the same formula of 2,000
// characters in every row); Gnumeric's styles for 65,530 hyperlinks 228
// bytes, which the styles' floor holds whole; a long text repeated in every
// row inflates 120 to 221 times, but it is kept text, with 1 to 3 bytes of
// markup a compressed byte. The shares are 2.9 and 2.4 times the largest of
// the cells' and strings' figures: with the floors holding the plainest
// repeated rows, they need no room for deflate's best ratios, and the
// markup share is kept where the costliest crafted file (entity references
// in attribute values, about 8.5 ns a byte) is parsed within 3 s.
// The base, for each part, covers the small parts and what is fed before
// its texts are excused (one 64 KiB piece and a text begun before it).
// So the most a file of 1 MB can make the parser read, its six parts
// together, is about 30 M elements and 400 MB of markup (the floors 12.6 M
// and 155 MB of it), beside kept texts of at most kMaxXmlKeptUnits units:
// the text of the largest grid, whose own save (134,217,728 characters in
// cells of 32,767) takes less than 1 MB, and which is 134 MB of XML, or up
// to 940 MB when every character is one a writer must escape. The parser
// (expat) costs 6 to 10 ns a byte on the costliest shapes.
inline constexpr std::int64_t kXmlPartBaseElements = 100'000;
inline constexpr std::int64_t kXmlPartBaseMarkupBytes = 2LL * 1024 * 1024;
inline constexpr std::int64_t kXmlElementsPerCompressedByte = 16;
inline constexpr std::int64_t kXmlMarkupBytesPerCompressedByte = 224;
inline constexpr std::int64_t kXmlKeptBytesPerUnit = 7;
inline constexpr std::int64_t kMaxXmlKeptUnits = kMaxTextUnits;

// The longest text of a double as a program writes it: a sign, 17
// significant digits, the point and a three-digit exponent
// (-2.2250738585072014e-308).
inline constexpr std::int64_t kMaxNumberTextChars = 24;

namespace xmlfloor {
// Bytes of a piece of markup written out.
template <std::size_t N>
constexpr std::int64_t bytes(const char (&)[N]) {
  return static_cast<std::int64_t>(N) - 1;
}
constexpr std::int64_t digits(std::int64_t n) { return n < 10 ? 1 : 1 + digits(n / 10); }
constexpr std::int64_t longest(std::int64_t a, std::int64_t b) { return a < b ? b : a; }

inline constexpr std::int64_t kRowBytes = bytes("<row></row>");
inline constexpr std::int64_t kNumberCellBytes = bytes("<c><v></v></c>") + kMaxNumberTextChars;
inline constexpr std::int64_t kInlineTextCellBytes = bytes("<c t=\"inlineStr\"><is><t></t></is></c>");
inline constexpr std::int64_t kSharedTextCellBytes = bytes("<c t=\"s\"><v></v></c>") + digits(kMaxFilledCells - 1);
inline constexpr std::int64_t kCellBytes = longest(kNumberCellBytes, longest(kInlineTextCellBytes, kSharedTextCellBytes));
inline constexpr std::int64_t kSharedStringBytes = bytes("<si><t></t></si>");
// Custom number formats take the ids from 164 on.
inline constexpr std::int64_t kFormatIdDigits = digits(164 + static_cast<std::int64_t>(kMaxXlsxNumberFormats) - 1);
inline constexpr std::int64_t kCellStyleBytes = bytes("<xf numFmtId=\"\"/>") + kFormatIdDigits;
inline constexpr std::int64_t kNumberFormatBytes = bytes("<numFmt numFmtId=\"\" formatCode=\"\"/>") + kFormatIdDigits;
}  // namespace xmlfloor

inline constexpr std::int64_t kXmlSheetFloorElements = kMaxRows + 3 * kMaxFilledCells;
inline constexpr std::int64_t kXmlSheetFloorMarkupBytes =
    kMaxRows * xmlfloor::kRowBytes + kMaxFilledCells * xmlfloor::kCellBytes;
inline constexpr std::int64_t kXmlSharedStringsFloorElements = 2 * kMaxFilledCells;
inline constexpr std::int64_t kXmlSharedStringsFloorMarkupBytes = kMaxFilledCells * xmlfloor::kSharedStringBytes;
inline constexpr std::int64_t kXmlStylesFloorElements =
    static_cast<std::int64_t>(kMaxXlsxCellStyles + kMaxXlsxNumberFormats);
inline constexpr std::int64_t kXmlStylesFloorMarkupBytes =
    static_cast<std::int64_t>(kMaxXlsxCellStyles) * xmlfloor::kCellStyleBytes +
    static_cast<std::int64_t>(kMaxXlsxNumberFormats) * xmlfloor::kNumberFormatBytes +
    static_cast<std::int64_t>(kMaxNumberFormatTotalChars);

// Bytes a workbook's members may inflate to over one reader's life (the zip
// format without its 64-bit extension keeps each member below 4 GiB): the
// XML budget above bounds what a load inflates by what the file holds; this
// is only the reader's outer bound. LibreOffice's 100,000 coloured rows
// inflate to 2.2 GB.
inline constexpr std::int64_t kMaxInflatedBytes = 4LL * 1024 * 1024 * 1024;

// The parts that only describe the sheet (content types, workbook,
// relationships, styles), together, besides the bounds of each part above:
// four elements and 32 bytes passed over for each cell style a
// workbook may hold (an <xf> with its alignment and protection, a share of
// the fonts, fills and borders, each element on its own indented line).
inline constexpr std::int64_t kMaxXmlDescriptionElements = 4 * static_cast<std::int64_t>(kMaxXlsxCellStyles);
inline constexpr std::int64_t kMaxXmlDescriptionPassedOverChars = 32 * static_cast<std::int64_t>(kMaxXlsxCellStyles);

// Evaluator: longest accepted expression text, deepest nesting, and the
// largest array it evaluates on.
inline constexpr std::size_t kMaxExpressionBytes = 64 * 1024;
inline constexpr int kMaxExpressionDepth = 200;
inline constexpr std::size_t kMaxArrayLength = 100'000'000;

// Fitted curve: most points of a refined curve (level 6); a higher level is
// refused. An unrefined curve has one point per data row.
inline constexpr std::int64_t kMaxCurvePoints = 1'000'000;

// Debug lines: a list of at most kDebugListWhole values is written whole; a
// longer one as its first and last kDebugListEnds values.
inline constexpr std::size_t kDebugListWhole = 20;
inline constexpr std::size_t kDebugListEnds = 5;

// Chart view: its size at start, and the range the size dialog offers for
// each side, in pixels.
inline constexpr int kChartStartWidth = 720;
inline constexpr int kChartStartHeight = 385;
inline constexpr int kChartSideMin = 10;
inline constexpr int kChartSideMax = 5000;

// Fitted curve: a refined curve above this level (10^level points) asks
// first whether to go on.
inline constexpr int kCurveLevelAsked = 5;

// Chart series: above this many points per device-pixel column of the plot
// area a series is drawn from its reduced point list.
inline constexpr int kChartPointsPerPixelColumn = 4;
// Chart series: most Qt series one list with points that are not finite is
// drawn as; beyond it the narrowest gaps are bridged.
inline constexpr int kMaxChartPieces = 64;

}  // namespace trelvo::limits
