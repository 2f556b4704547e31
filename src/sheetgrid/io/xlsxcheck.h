#pragma once
// Checking a workbook the XLSX writer has just written, before it replaces
// its target.
#include <QByteArray>

#include "sheetgrid/io/table.h"

namespace trelvo::io {

// Throws IoError with the fault unless `workbook` (the bytes of a written
// file) is intact and loads back as written: every zip member inflates with
// the size and CRC-32 of its directory entry, every XML member is
// well-formed, and the file read through XlsxReader, as a load reads it,
// lists the one sheet "Sheet1", whose table holds a cell at exactly the
// places of `rows` whose text is neither "" nor " ", each with that text.
// Unlike a load it applies neither the decompressed size limit nor the XML
// budget of xmlbudget.h, which judge files from elsewhere by their
// compressed size; the reader's other limits are the grid's own or far above
// what the writer writes, so what it wrote from a valid grid is never
// refused for its size. Members are
// parsed as they inflate, never held whole; the table loaded back is held
// while it is compared, as a load holds it.
void check_written_xlsx(const QByteArray& workbook, const TextRows& rows);

}  // namespace trelvo::io
