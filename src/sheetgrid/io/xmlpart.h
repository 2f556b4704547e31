#pragma once
// A guarded XML reader for the parts of a workbook.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>

#include "fitcore/limits.h"
#include "sheetgrid/io/xmlbudget.h"

namespace trelvo::io {

// The next piece of a part's bytes; an empty array at the end of the part.
using ByteSource = std::function<QByteArray()>;

// A pull reader over one part, parsed by expat piece by piece, that refuses
// what a workbook never needs and an attacker would use: an encoding other
// than UTF-8 and UTF-16 (declared or told by the first bytes), a document
// type declaration (and with it every declared entity; only the predefined
// entities and character references remain), unresolved entity references,
// and markup whose parsing cost or memory would grow faster than the part
// (limits.h: more attributes on one element, namespace declarations in scope
// or nesting depth than allowed, a text run or a tag, comment or processing
// instruction longer than allowed, a name longer than allowed, distinct
// names that would take the parser's memory past its cap). The budget is told every piece before
// the parser gets it, every start element, the characters passed over and
// the XML each text the caller keeps was parsed from; its refusals end the
// read. At most
// one piece of parsed events is held, so memory stays bounded by these
// limits and not by the part's size. Every malformed input throws IoError
// naming the part, line and column.
class XmlPart {
 public:
  // `budget` counts this part's bytes, elements, characters passed over and
  // kept text as a part of kind `kind`; it must outlive the reader. The
  // caller tells it the part's compressed size before the first piece.
  XmlPart(const QByteArray& bytes, const QString& part, XmlBudget& budget, XmlBudget::Part kind);
  XmlPart(ByteSource source, const QString& part, XmlBudget& budget, XmlBudget::Part kind);
  ~XmlPart();
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;

  // Advances to the next start element, or returns false at the end of the
  // document.
  bool nextStart();

  // Advances to the next start element inside the current element (at `depth`,
  // the depth the current element was started at); false once it has ended.
  bool nextChild(int depth);

  // The text of the current element (child elements skipped); leaves the
  // reader on its end element. Throws IoError once the text passes
  // `max_chars` characters.
  QString text(qsizetype max_chars = static_cast<qsizetype>(limits::kMaxCellTextUnits));

  // The bytes of the part's XML the last text() read its text from (its
  // characters, references and CDATA sections, not the child elements it
  // skipped).
  qint64 textBytes() const { return text_bytes_; }

  // The caller keeps the text the last text() read, as `units` UTF-16 units
  // (its escapes decoded): the budget excuses its bytes of XML from the
  // markup and counts the units toward the load's text. A text the caller
  // does not keep (a number, an index) stays markup. Throws IoError at the
  // budget's refusal.
  void keep(qint64 units);

  // Skips the rest of the current element.
  void skip();

  int depth() const { return depth_; }
  // The local name and namespace of the last start element read; the name's
  // view is valid until the reader moves on.
  QStringView name() const;
  QStringView namespaceUri() const;
  // The last start element is `local` of spreadsheetml's namespace
  // (transitional or strict).
  bool isMain(QLatin1String local) const;
  // Attributes of the current start element without a namespace; a null
  // view (or string) when the element has none of that name. A view is valid
  // until the reader moves on.
  QStringView attributeView(QStringView local) const;
  QString attribute(QStringView local) const { return attributeView(local).toString(); }
  bool hasAttribute(QStringView local) const { return !attributeView(local).isNull(); }
  // The UTF-8 bytes of the value of such an attribute, unconverted; a null
  // view when the element has none of that name (an empty one when the
  // value is empty). Valid until the reader moves on.
  std::string_view attributeBytes(std::string_view local) const;
  // When the current element's end follows its start with nothing between
  // (<c r="A1"/>), moves onto that end and returns true; otherwise stays.
  bool skipIfEmpty();
  // An attribute of the relationships namespace (r:id).
  QString relationshipAttribute(QStringView local) const;
  [[noreturn]] void fail(const QString& what) const;

  // Bytes of one piece handed to the parser (more while a token is pending).
  static constexpr qsizetype kPieceBytes = 64 * 1024;
  // Hands the parser pieces of `bytes` instead (tests cut tokens with it).
  void setPieceBytes(qsizetype bytes);

 private:
  class Parser;
  enum class Token { Start, End, Text, Other, EndDocument };
  Token step();
  void pass_over(qint64 bytes);
  std::unique_ptr<Parser> parser_;
  XmlBudget& budget_;
  XmlBudget::Part kind_;
  int text_depth_ = -1;  // depth whose text text() is reading, or -1
  qint64 text_bytes_ = 0;
  int depth_ = 0;
};

}  // namespace trelvo::io
