#pragma once
// What parsing the XML parts of one workbook load may cost, for all its parts
// together.
#include <QString>
#include <QtGlobal>

#include <optional>

#include "fitcore/limits.h"

namespace trelvo::io {

// The allowance of one load, as limits.h states it; tests scale it down.
struct XmlAllowance {
  qint64 base_elements = limits::kXmlBaseElements;
  qint64 base_bytes = limits::kXmlBaseBytes;
  qint64 elements_per_value = limits::kXmlElementsPerValue;
  qint64 bytes_per_value = limits::kXmlBytesPerValue;
  qint64 elements_per_compressed_byte = limits::kXmlElementsPerCompressedByte;
  qint64 bytes_per_compressed_byte = limits::kXmlBytesPerCompressedByte;
  qint64 description_elements = limits::kMaxXmlDescriptionElements;
  qint64 description_passed_over = limits::kMaxXmlDescriptionPassedOverChars;
};

// Counts the elements and the bytes of XML fed to the parser for every part
// one load reads. The load may hold the base of elements and bytes, plus a
// share for each value it has read so far and for each compressed byte it
// has inflated so far, plus as many bytes as the values' texts hold. The
// parts that only describe the sheet may, together, hold no more elements
// and characters passed over (blanks between tags, comments, processing
// instructions, text the reader does not read) than their own caps. A copy goes on from where the original stood.
class XmlBudget {
 public:
  enum class Part { Description, Values };

  explicit XmlBudget(const XmlAllowance& allowance = XmlAllowance()) : allowance_(allowance) {}

  // `count` more values read: cells of the sheet that hold a value, and the
  // shared strings such cells read.
  void add_values(qint64 count) { values_ += count; }
  // `count` more compressed bytes inflated (or stored bytes read) for the
  // parts of the load.
  void add_compressed(qint64 count) { compressed_ += count; }
  // `units` more UTF-16 units of text the table holds: as many more bytes
  // of XML (the table's own limit on its text bounds them).
  void add_text(qint64 units) { text_ += units; }

  // One more start element in a part of kind `part`: the text of the
  // refusal once the load passes its allowance, nothing while within it.
  std::optional<QString> element(Part part) {
    ++elements_;
    if (part == Part::Description && ++description_elements_ > allowance_.description_elements) {
      return description_refusal("elements", allowance_.description_elements);
    }
    if (elements_ > allowed(allowance_.base_elements, allowance_.elements_per_value,
                            allowance_.elements_per_compressed_byte)) {
      return load_refusal("elements", allowed(allowance_.base_elements, allowance_.elements_per_value,
                                              allowance_.elements_per_compressed_byte));
    }
    return std::nullopt;
  }
  // `bytes` more bytes of a part fed to the parser, whatever they hold.
  std::optional<QString> fed(qint64 bytes) {
    bytes_ += bytes;
    const qint64 cap =
        allowed(allowance_.base_bytes, allowance_.bytes_per_value, allowance_.bytes_per_compressed_byte) + text_;
    if (bytes_ > cap) return load_refusal("bytes of XML", cap);
    return std::nullopt;
  }
  // A text the reader keeps (a value, a shared string) came out of the
  // part: `units` UTF-16 units, parsed from `raw_bytes` bytes of its XML
  // (characters, references and CDATA sections of the element's own text).
  std::optional<QString> kept(qint64 raw_bytes, qint64 units) {
    (void)raw_bytes;
    (void)units;
    return std::nullopt;
  }
  // `chars` more characters passed over in a part of kind `part`: counted
  // only against the cap of the parts that describe the sheet (the load
  // counts them among the bytes fed).
  std::optional<QString> passed_over(Part part, qint64 chars) {
    if (part == Part::Description && (description_passed_over_ += chars) > allowance_.description_passed_over) {
      return description_refusal("characters of blanks, comments and unread text",
                                 allowance_.description_passed_over);
    }
    return std::nullopt;
  }

 private:
  qint64 allowed(qint64 base, qint64 per_value, qint64 per_compressed_byte) const {
    return base + per_value * values_ + per_compressed_byte * compressed_;
  }
  QString description_refusal(const char* what, qint64 cap) const;
  QString load_refusal(const char* what, qint64 cap) const;

  XmlAllowance allowance_;
  qint64 values_ = 0;
  qint64 compressed_ = 0;
  qint64 text_ = 0;
  qint64 elements_ = 0;
  qint64 bytes_ = 0;
  qint64 description_elements_ = 0;
  qint64 description_passed_over_ = 0;
};

}  // namespace trelvo::io
