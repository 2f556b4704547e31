/*
 * Builds the refusal texts XmlBudget returns: one for the caps the describing parts share over a
 * whole load, one for a single part's allowance.
 */
#include "sheetgrid/io/xmlbudget.h"

namespace trelvo::io {

QString XmlBudget::description_refusal(const char* what, qint64 cap) const {
  return QStringLiteral("The parts describing the sheet hold more than %1 %2").arg(cap).arg(QLatin1String(what));
}

// The part's compressed size goes into the text because that part's allowance grows with each
// compressed byte.
QString XmlBudget::part_refusal(const char* what, qint64 cap) const {
  return QStringLiteral("The part holds more than %1 %2 for its %3 compressed bytes")
      .arg(cap)
      .arg(QLatin1String(what))
      .arg(compressed_);
}

}  // namespace trelvo::io
