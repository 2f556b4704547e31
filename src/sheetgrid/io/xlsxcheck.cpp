#include "sheetgrid/io/xlsxcheck.h"

#include <future>
#include <limits>

#include "fitcore/a1label.h"
#include "sheetgrid/io/xlsx.h"
#include "sheetgrid/io/xmlbudget.h"
#include "sheetgrid/io/xmlpart.h"
#include "sheetgrid/io/zipreader.h"

namespace trelvo::io {
namespace {

const QString kSheet = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kSharedStrings = QStringLiteral("xl/sharedStrings.xml");

QString cell_name(std::size_t row, std::size_t col) {
  return QString::fromStdString(
      a1::cell_label(static_cast<long long>(row), static_cast<long long>(col)).value_or("?"));
}

// What the XML of a workbook the writer wrote from a valid grid may cost:
// nothing the budget judges crafted files by refuses it.
XmlAllowance own_save_allowance() {
  constexpr qint64 kUnbounded = std::numeric_limits<qint64>::max() / 4;
  XmlAllowance a;
  a.base_elements = kUnbounded;
  a.base_markup = kUnbounded;
  a.elements_per_compressed_byte = 0;
  a.markup_per_compressed_byte = 0;
  a.kept_units = kUnbounded;
  a.description_elements = kUnbounded;
  a.description_passed_over = kUnbounded;
  return a;
}

// The size and CRC-32 of every member the load does not read through (the
// load checks those of the sheet and the shared strings as it reads them to
// their end), and that each XML member among them is well-formed.
void check_members(const QByteArray& workbook) {
  ZipReader zip(workbook, std::numeric_limits<qint64>::max());
  for (const QString& name : zip.names()) {
    if (name == kSheet || name == kSharedStrings) continue;
    const bool xml = name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"));
    if (xml) {
      XmlBudget budget(own_save_allowance());
      auto member = std::make_shared<ZipReader::Member>(zip.open(name));
      budget.begin_part(member->compressed_size());
      XmlPart part([member] { return member->next(); }, name, budget, XmlBudget::Part::Values);
      while (part.nextStart()) {
      }
    } else {
      ZipReader::Member member = zip.open(name);
      while (!member.next().isEmpty()) {
      }
    }
  }
}

// The table loaded back holds a cell at exactly the places of `rows` whose
// text is not empty (is_empty_cell_text), each with that text.
void compare(const Table& table, const TextRows& rows) {
  std::size_t at = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const QString& text = rows[r][c];
      if (is_empty_cell_text(text)) continue;
      const Cell* cell = at < table.cells.size() ? &table.cells[at] : nullptr;
      if (!cell || static_cast<std::size_t>(cell->row) != r || static_cast<std::size_t>(cell->col) != c)
        throw IoError(QStringLiteral("the cell %1 does not load back").arg(cell_name(r, c)));
      if (cell->text != text) throw IoError(QStringLiteral("the cell %1 loads back as another text").arg(cell_name(r, c)));
      ++at;
    }
  }
  if (at < table.cells.size()) {
    const Cell& extra = table.cells[at];
    throw IoError(QStringLiteral("a cell at %1 that was not written")
                      .arg(cell_name(static_cast<std::size_t>(extra.row), static_cast<std::size_t>(extra.col))));
  }
}

}  // namespace

void check_written_xlsx(const QByteArray& workbook, const TextRows& rows) {
  // The members' sizes and CRCs are checked beside the load, most of the work.
  std::future<void> members = std::async(std::launch::async, [&] { check_members(workbook); });
  try {
    const XlsxReader reader(workbook, std::numeric_limits<qint64>::max(), own_save_allowance());
    if (reader.sheetNames() != QStringList{QStringLiteral("Sheet1")}) throw IoError(QStringLiteral("sheet list"));
    compare(reader.readSheet(0), rows);
  } catch (...) {
    members.wait();
    throw;
  }
  members.get();
}

}  // namespace trelvo::io
