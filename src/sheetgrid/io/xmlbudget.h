#pragma once
// What parsing the XML parts of one workbook load may cost: each part judged
// by its own compressed size, the text the load keeps by the grid's limits.
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <optional>

#include "fitcore/limits.h"

namespace trelvo::io {

// What a part may hold whatever it compresses to.
struct XmlFloor {
  qint64 elements = 0;
  qint64 markup = 0;
};

// The allowance of one load, as limits.h states it; tests scale it down.
struct XmlAllowance {
  XmlFloor sheet_floor = {limits::kXmlSheetFloorElements, limits::kXmlSheetFloorMarkupBytes};
  XmlFloor shared_strings_floor = {limits::kXmlSharedStringsFloorElements, limits::kXmlSharedStringsFloorMarkupBytes};
  XmlFloor styles_floor = {limits::kXmlStylesFloorElements, limits::kXmlStylesFloorMarkupBytes};
  qint64 base_elements = limits::kXmlPartBaseElements;
  qint64 base_markup = limits::kXmlPartBaseMarkupBytes;
  qint64 elements_per_compressed_byte = limits::kXmlElementsPerCompressedByte;
  qint64 markup_per_compressed_byte = limits::kXmlMarkupBytesPerCompressedByte;
  qint64 kept_bytes_per_unit = limits::kXmlKeptBytesPerUnit;
  qint64 kept_units = limits::kMaxXmlKeptUnits;
  qint64 description_elements = limits::kMaxXmlDescriptionElements;
  qint64 description_passed_over = limits::kMaxXmlDescriptionPassedOverChars;
};

// Counts what the parser reads of each part of one load (limits.h gives the
// reasons for each figure):
// - a part may hold the floor of its kind (what the largest grid needs of
//   it), the base of elements, and a share for each byte it takes in the
//   archive (its compressed size as the archive's directory gives it, or its
//   size when stored);
// - and its floor and base of markup bytes plus a share for each such byte,
//   markup being every byte fed to the parser but the XML of the texts the
//   load keeps, each kept text excused for at most kept_bytes_per_unit bytes
//   of XML a UTF-16 unit it gives;
// - the texts kept from the parts of values (every one the reader takes,
//   also those it later drops or overwrites) may hold at most kept_units
//   UTF-16 units over the whole load;
// - the parts that only describe the sheet may, together, hold no more
//   elements and characters passed over (blanks between tags, comments,
//   processing instructions, text the reader does not read) than their own
//   caps.
// Nothing read earlier pays for anything later. A copy goes on from where
// the original stood (each sheet read goes on from the opening's count).
class XmlBudget {
 public:
  enum class Part { Description, Values };
  // The floor a part has: none, or that of the styles, the shared strings
  // or a sheet.
  enum class Floor { None, Styles, SharedStrings, Sheet };

  explicit XmlBudget(const XmlAllowance& allowance = XmlAllowance()) : allowance_(allowance) {}

  // The part about to be read takes `compressed` bytes in the archive and
  // has the floor `floor`; its own count starts from nothing.
  void begin_part(qint64 compressed, Floor floor = Floor::None) {
    compressed_ = compressed;
    switch (floor) {
      case Floor::None: floor_ = XmlFloor(); break;
      case Floor::Styles: floor_ = allowance_.styles_floor; break;
      case Floor::SharedStrings: floor_ = allowance_.shared_strings_floor; break;
      case Floor::Sheet: floor_ = allowance_.sheet_floor; break;
    }
    elements_ = fed_ = excused_ = 0;
  }

  // One more start element in a part of kind `part`: the text of the
  // refusal once the part passes its allowance, nothing while within it.
  std::optional<QString> element(Part part) {
    if (part == Part::Description && ++description_elements_ > allowance_.description_elements) {
      return description_refusal("elements", allowance_.description_elements);
    }
    if (++elements_ > elements_allowed()) return part_refusal("elements", elements_allowed());
    return std::nullopt;
  }
  // `bytes` more bytes of the part fed to the parser, whatever they hold.
  // Checked before they are parsed, so the texts they hold are not excused
  // yet: the base covers one piece and a text begun before it.
  std::optional<QString> fed(qint64 bytes) {
    fed_ += bytes;
    if (fed_ - excused_ > markup_allowed()) return part_refusal("bytes of markup", markup_allowed());
    return std::nullopt;
  }
  // A text the reader keeps (a text value, a shared string) came out of the
  // part: `units` UTF-16 units as the reader keeps it, parsed from
  // `raw_bytes` bytes of its XML (characters, references and CDATA sections
  // of the element's own text). A text the reader is not told of (a number,
  // an index) stays markup.
  std::optional<QString> kept(qint64 raw_bytes, qint64 units) {
    excused_ += std::min(raw_bytes, allowance_.kept_bytes_per_unit * units);
    kept_units_ += units;
    if (kept_units_ > allowance_.kept_units) {
      return QStringLiteral("The texts read from the workbook hold more than %1 characters").arg(allowance_.kept_units);
    }
    return std::nullopt;
  }
  // `bytes` more bytes of XML passed over in a part of kind `part`: counted
  // only against the cap of the parts that describe the sheet (every part
  // counts them among its markup as they are fed).
  std::optional<QString> passed_over(Part part, qint64 bytes) {
    if (part == Part::Description && (description_passed_over_ += bytes) > allowance_.description_passed_over) {
      return description_refusal("characters of blanks, comments and unread text",
                                 allowance_.description_passed_over);
    }
    return std::nullopt;
  }

 private:
  qint64 elements_allowed() const {
    return floor_.elements + allowance_.base_elements + allowance_.elements_per_compressed_byte * compressed_;
  }
  qint64 markup_allowed() const {
    return floor_.markup + allowance_.base_markup + allowance_.markup_per_compressed_byte * compressed_;
  }
  QString description_refusal(const char* what, qint64 cap) const;
  QString part_refusal(const char* what, qint64 cap) const;

  XmlAllowance allowance_;
  // The part being read.
  qint64 compressed_ = 0;
  XmlFloor floor_;
  qint64 elements_ = 0;
  qint64 fed_ = 0;
  qint64 excused_ = 0;  // bytes of its kept texts' XML, within their allowance
  // The whole load.
  qint64 kept_units_ = 0;
  qint64 description_elements_ = 0;
  qint64 description_passed_over_ = 0;
};

}  // namespace trelvo::io
