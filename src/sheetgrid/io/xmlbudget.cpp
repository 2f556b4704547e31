#include "sheetgrid/io/xmlbudget.h"

namespace trelvo::io {

QString XmlBudget::description_refusal(const char* what, qint64 cap) const {
  return QStringLiteral("The parts describing the sheet hold more than %1 %2").arg(cap).arg(QLatin1String(what));
}

QString XmlBudget::load_refusal(const char* what, qint64 cap) const {
  return QStringLiteral("The workbook holds more than %1 %2 (%3 values read, %4 compressed bytes inflated)")
      .arg(cap)
      .arg(QLatin1String(what))
      .arg(values_)
      .arg(compressed_);
}

}  // namespace trelvo::io
