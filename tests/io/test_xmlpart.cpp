// The pull reader over a workbook's XML parts: what it reads agrees with
// QXmlStreamReader over generated parts however the bytes are cut into
// pieces, it tells the exact bytes each kept text came from, and it refuses
// what limits.h bounds as the parser meets it, with the events before the
// refusal read first.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <expat.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fitcore/limits.h"
#include "sheetgrid/io/table.h"
#include "sheetgrid/io/xmlpart.h"

using trelvo::io::ByteSource;
using trelvo::io::IoError;
using trelvo::io::XmlAllowance;
using trelvo::io::XmlBudget;
using trelvo::io::XmlPart;
namespace limits = trelvo::limits;

namespace {

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A load's allowance that no part here comes near: these tests are about
// the parser's own limits, not about what a part may cost.
XmlAllowance parser_only() {
  XmlAllowance a;
  a.base_elements = a.base_markup = qint64{1} << 40;
  return a;
}

// The bytes in pieces of `size` (the last one shorter).
ByteSource pieces(const QByteArray& bytes, qsizetype size = 4096) {
  return [bytes, size, at = qsizetype{0}]() mutable {
    const QByteArray piece = bytes.mid(at, size);
    at += piece.size();
    return piece;
  };
}

QString describe(QStringView ns, QStringView name, const QString& a, const QString& b, const QString& rid) {
  return QStringLiteral("%1|%2|a=%3|b=%4|rid=%5").arg(ns, name, a, b, rid);
}

QString or_none(QStringView v) { return v.isNull() ? QStringLiteral("<none>") : v.toString(); }

// Every start element and the text of each <t>, read by XmlPart.
// The parser gets pieces of `size`.
QStringList ours(const QByteArray& doc, qsizetype size, std::vector<qint64>* text_bytes = nullptr) {
  XmlBudget budget(parser_only());
  XmlPart xml(pieces(doc), QStringLiteral("part.xml"), budget, XmlBudget::Part::Values);
  xml.setPieceBytes(size);
  QStringList out;
  while (xml.nextStart()) {
    out << describe(xml.namespaceUri(), xml.name(), or_none(xml.attributeView(u"a")), or_none(xml.attributeView(u"b")),
                    xml.relationshipAttribute(u"id"));
    if (xml.name() == u"t") {
      out << QStringLiteral("T:") + xml.text();
      if (text_bytes) text_bytes->push_back(xml.textBytes());
    }
  }
  return out;
}

// The same, read by QXmlStreamReader.
QStringList qt(const QByteArray& doc) {
  QXmlStreamReader x(doc);
  QStringList out;
  const auto value = [&x](QStringView name) {
    for (const auto& a : x.attributes()) {
      if (a.namespaceUri().isEmpty() && a.name() == name) return a.value().toString();
    }
    return QStringLiteral("<none>");
  };
  while (!x.atEnd()) {
    if (x.readNext() != QXmlStreamReader::StartElement) continue;
    QString rid;
    for (const auto& a : x.attributes()) {
      if (a.name() == u"id" && a.namespaceUri().endsWith(u"relationships")) rid = a.value().toString();
    }
    out << describe(x.namespaceUri(), x.name(), value(u"a"), value(u"b"), rid);
    if (x.name() == u"t") {
      QString text;
      for (int depth = 1; depth > 0;) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::Characters && depth == 1) text += x.text();
        if (token == QXmlStreamReader::StartElement) ++depth;
        if (token == QXmlStreamReader::EndElement) --depth;
      }
      out << QStringLiteral("T:") + text;
    }
  }
  EXPECT_FALSE(x.hasError()) << x.errorString().toStdString() << "\n" << doc.toStdString();
  return out;
}

// A generated part: nested elements (some prefixed, some under an undeclared
// default namespace) with attributes and texts of references, CDATA
// sections, comments, processing instructions, line ends and non-ASCII
// characters (U+FEFF among them). `text_bytes` gets the bytes of XML each
// <t>'s own text is written with.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  QByteArray document(std::vector<qint64>& text_bytes) {
    text_bytes_ = &text_bytes;
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<worksheet xmlns=\"" + kMain +
                     "\" xmlns:p=\"urn:p\" xmlns:r=\"" + kRels + "\">";
    for (int i = pick(1, 6); i > 0; --i) element(out, 1);
    return out + "</worksheet>";
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  const char* one_of(std::initializer_list<const char*> items) {
    return items.begin()[pick(0, static_cast<int>(items.size()) - 1)];
  }

  QByteArray value() {
    QByteArray v;
    for (int i = pick(0, 4); i > 0; --i) {
      v += one_of({"v", "&lt;", "&#x20;", "\xE4\xB8\xAD", "&quot;", "'", "&amp;amp;", "\xC3\xA9", "\xEF\xBB\xBF",
                   "&#xFEFF;"});
    }
    return v;
  }

  QByteArray attributes() {
    QByteArray out;
    if (pick(0, 2) == 0) out += " a=\"" + value() + "\"";
    if (pick(0, 2) == 0) out += " p:a=\"shadow\"";
    if (pick(0, 3) == 0) out += " b='" + value().replace('\'', "&apos;") + "'";
    if (pick(0, 3) == 0) out += " r:id=\"rId" + QByteArray::number(pick(1, 9)) + "\"";
    if (pick(0, 4) == 0) out += " xml:space=\"preserve\"";
    return out;
  }

  // The content of a <t>: pieces of text and what the text skips.
  QByteArray text() {
    QByteArray out;
    qint64 raw = 0;
    for (int i = pick(0, 8); i > 0; --i) {
      const int kind = pick(0, 12);
      if (kind == 0) {
        out += "<!-- c -->";
      } else if (kind == 1) {
        out += "<?pi d?>";
      } else if (kind == 2) {
        out += "<x a=\"1\">skipped<y/></x>";
      } else {
        const QByteArray piece = one_of({"x", "\xE4\xB8\xAD\xE6\x96\x87", "&lt;&lt;&lt;", "&amp;", "&#65;", "&#x4E2D;",
                                         "&#0000066;", "<![CDATA[a<b&]]>", "\r\n", "\r", " ", "\xC3\xA9", "&#x1F600;",
                                         "\xEF\xBB\xBF", "&#xFEFF;"});
        out += piece;
        raw += piece.size();
      }
    }
    text_bytes_->push_back(raw);
    return out;
  }

  void element(QByteArray& out, int depth) {
    const char* name = depth > 3 ? "t" : one_of({"row", "c", "t", "p:row", "v", "t"});
    const bool unqualified = pick(0, 9) == 0;  // under xmlns=""
    out += QByteArray("<") + name + attributes() + (unqualified ? " xmlns=\"\"" : "");
    if (pick(0, 4) == 0 && QByteArray(name) != "t") {
      out += "/>";
      return;
    }
    out += ">";
    if (QByteArray(name) == "t") {
      out += text();
    } else {
      for (int i = pick(0, 3); i > 0; --i) {
        if (pick(0, 2) == 0) out += one_of({"\n  ", "<!-- between -->", "stray"});
        element(out, depth + 1);
      }
    }
    out += QByteArray("</") + name + ">";
  }

  std::mt19937 rng_;
  std::vector<qint64>* text_bytes_ = nullptr;
};

TEST(XmlPartReads, AsQtDoesOverGeneratedPartsInAnyPieces) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Generator generator(seed);
    std::vector<qint64> written;
    const QByteArray doc = generator.document(written);
    const QStringList expected = qt(doc);
    for (const qsizetype size : {qsizetype{1}, qsizetype{3}, qsizetype{7}, doc.size()}) {
      std::vector<qint64> told;
      ASSERT_EQ(ours(doc, size, &told), expected) << "seed " << seed << ", pieces of " << size << "\n"
                                                          << doc.toStdString();
      // The bytes of each kept text, exactly as written.
      ASSERT_EQ(told, written) << "seed " << seed << "\n" << doc.toStdString();
    }
  }
}

TEST(XmlPartReads, Utf16PartsAsTheirUtf8) {
  const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet xmlns=\"%1\"><t a=\"\u4e2d\">"
                                      "&lt;\u4e2d&#65;<![CDATA[b]]></t></worksheet>")
                           .arg(QString::fromLatin1(kMain));
  QByteArray le("\xFF\xFE", 2);
  le.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  std::vector<qint64> told;
  const QStringList read = ours(le, 5, &told);
  const QString none = QStringLiteral("<none>");
  EXPECT_EQ(read, QStringList({describe(QString::fromLatin1(kMain), u"worksheet", none, none, QString()),
                               describe(QString::fromLatin1(kMain), u"t", QStringLiteral("\u4e2d"), QStringLiteral("<none>"), QString()),
                               QStringLiteral("T:<\u4e2dAb")}));
  // Two bytes a unit: "&lt;" 8, one character 2, "&#65;" 10, the CDATA section 26.
  EXPECT_EQ(told, std::vector<qint64>({46}));
}

// Texts holding U+FEFF where a text event of the parser may start with it.
struct MarkedText {
  const char* name;
  QString text;
};

std::vector<MarkedText> marked_texts() {
  const QString mark(QChar(0xFEFF));
  QString long_text;
  const QString group = QStringLiteral("ab\u4e2dcd\u6587") + mark;  // every seventh character a mark
  while (long_text.size() < 31'500) long_text += group;
  return {{"first", mark + QStringLiteral("start")},
          {"alone", mark},
          {"doubled", mark + mark + QStringLiteral("double")},
          {"last", QStringLiteral("end") + mark},
          {"between scripts", QStringLiteral("\u4e2d") + mark + QStringLiteral("\u6587")},
          {"every seventh of a long text", long_text}};
}

// The text as XML writes it: UTF-8, or with each U+FEFF as "&#xFEFF;".
QByteArray written(const QString& text, bool as_reference) {
  QByteArray out = text.toUtf8();
  if (as_reference) out.replace("\xEF\xBB\xBF", "&#xFEFF;");
  return out;
}

// Every U+FEFF is a character of its text, an attribute value and a
// relationship attribute, written as UTF-8 or as a reference, however the
// part is cut: into pieces of 1, 3 or 7 bytes or whole, and into pieces of
// the reader's own size with the text placed at every byte of its start
// around a piece's end.
TEST(XmlPartReads, EveryByteOrderMarkIsACharacterAtAnyPieceBoundary) {
  const QByteArray head = "<w xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels + "\">";
  const QString main = QString::fromLatin1(kMain), none = QStringLiteral("<none>");
  for (const MarkedText& m : marked_texts()) {
    for (const bool as_reference : {false, true}) {
      const QByteArray v = written(m.text, as_reference);
      const std::string what = std::string(m.name) + (as_reference ? ", as references" : ", as UTF-8");
      const QByteArray attributes = head + "<t a=\"" + v + "\" b='" + v + "' r:id=\"" + v + "\">" + v + "</t></w>";
      const QStringList expected = {describe(main, u"w", none, none, QString()),
                                    describe(main, u"t", m.text, m.text, m.text), QStringLiteral("T:") + m.text};
      for (const qsizetype size : {qsizetype{1}, qsizetype{3}, qsizetype{7}, attributes.size()}) {
        EXPECT_EQ(ours(attributes, size), expected) << what << ", pieces of " << size;
      }
      // The text alone after a filler, so that the pieces are the reader's
      // own from the part's start; its start walks over one group of the
      // long text up to a piece's end.
      const QByteArray before = head + "<pad>";
      const QByteArray after = "</pad><t>";
      for (qsizetype shift = 0; shift < 20; ++shift) {
        const qsizetype filler = XmlPart::kPieceBytes - shift - before.size() - after.size();
        const QByteArray doc = before + QByteArray(filler, 'p') + after + v + "</t></w>";
        EXPECT_EQ(ours(doc, XmlPart::kPieceBytes),
                  QStringList({describe(main, u"w", none, none, QString()),
                               describe(main, u"pad", none, none, QString()),
                               describe(main, u"t", none, none, QString()), QStringLiteral("T:") + m.text}))
            << what << ", starting " << shift << " bytes before a piece's end";
      }
    }
  }
}

TEST(XmlPartReads, NamesPastTheKeptTableStayRight) {
  QByteArray doc = "<w>";
  for (int i = 0; i < 10'000; ++i) doc += "<n" + QByteArray::number(i) + " a=\"" + QByteArray::number(i) + "\"/>";
  doc += "</w>";
  XmlBudget budget(parser_only());
  XmlPart xml(doc, QStringLiteral("p"), budget, XmlBudget::Part::Values);
  ASSERT_TRUE(xml.nextStart());
  for (int i = 0; i < 10'000; ++i) {
    ASSERT_TRUE(xml.nextStart());
    ASSERT_EQ(xml.name(), QStringLiteral("n%1").arg(i));
    ASSERT_EQ(xml.attributeView(u"a"), QString::number(i));
  }
  EXPECT_FALSE(xml.nextStart());
}

TEST(XmlPartReads, NamespacesResolveByScope) {
  const QByteArray doc = "<x:worksheet xmlns:x=\"" + kMain + "\"><x:row/><row/><q xmlns=\"" + kMain +
                         "\"><row xmlns=\"\"/><row/></q></x:worksheet>";
  XmlBudget budget(parser_only());
  XmlPart xml(doc, QStringLiteral("p"), budget, XmlBudget::Part::Values);
  QStringList main;
  while (xml.nextStart()) main << (xml.isMain(QLatin1String("row")) ? "main row" : xml.name().toString());
  EXPECT_EQ(main, QStringList({"worksheet", "main row", "row", "q", "row", "main row"}));
}

// A prefix, and the default namespace, declared again inside an element
// stand for the inner namespace there and for the outer one again after
// it; also when the parser's table of namespaces is emptied while the inner
// declaration is in scope (more than a thousand namespaces declared inside
// it, read in small pieces).
TEST(XmlPartReads, NamespaceRedeclaredInsideAnElementIsRestoredAfterIt) {
  QByteArray many;
  for (int i = 0; i < 1'100; ++i) many += "<s xmlns:q=\"urn:s" + QByteArray::number(i) + "\"><q:x/></s>";
  const QByteArray doc = "<w xmlns=\"urn:d0\" xmlns:p=\"urn:p0\"><p:a/><b/>"
                         "<e xmlns:p=\"urn:p1\" xmlns=\"urn:d1\"><p:a/><b/>" + many +
                         "<f xmlns:p=\"urn:p2\"><p:a/><b/></f><p:a/><b/></e>"
                         "<p:a/><b/><g xmlns=\"\"><b/></g><b/></w>";
  const QStringList expected = qt(doc);
  for (const qsizetype size : {qsizetype{1}, qsizetype{7}, qsizetype{64}, doc.size()}) {
    const QStringList read = ours(doc, size);
    ASSERT_EQ(read, expected) << "pieces of " << size;
  }
  // The reference itself: after </e> and </f> the outer namespaces again.
  const QString none = QStringLiteral("<none>");
  EXPECT_EQ(expected.back(), describe(u"urn:d0", u"b", none, none, QString()));
  EXPECT_EQ(expected[expected.size() - 2], describe(u"", u"b", none, none, QString()));
  EXPECT_EQ(expected[expected.size() - 4], describe(u"urn:d0", u"b", none, none, QString()));
  EXPECT_EQ(expected[expected.size() - 5], describe(u"urn:p0", u"a", none, none, QString()));
  EXPECT_EQ(expected[expected.size() - 6], describe(u"urn:d1", u"b", none, none, QString()));
  EXPECT_EQ(expected[expected.size() - 7], describe(u"urn:p1", u"a", none, none, QString()));
  EXPECT_EQ(expected[expected.size() - 9], describe(u"urn:p2", u"a", none, none, QString()));
}

// Reads the part whole; the refusal's text, or "" when it loads.
std::string refusal(ByteSource source, qsizetype size = XmlPart::kPieceBytes) {
  try {
    XmlBudget budget(parser_only());
    XmlPart xml(std::move(source), QStringLiteral("xl/part.xml"), budget, XmlBudget::Part::Values);
    xml.setPieceBytes(size);
    while (xml.nextStart()) {
      if (xml.name() == u"t") xml.text();
    }
    return "";
  } catch (const IoError& e) {
    return e.what();
  }
}

// The start elements read from `doc`, in pieces of `size` bytes, before it
// was refused, and the refusal's text ("" when it loaded whole).
struct Refused {
  int read = 0;
  std::string what;
};
Refused read_until_refused(const QByteArray& doc, qsizetype size) {
  Refused r;
  XmlBudget budget(parser_only());
  XmlPart xml(pieces(doc), QStringLiteral("xl/part.xml"), budget, XmlBudget::Part::Values);
  xml.setPieceBytes(size);
  try {
    while (xml.nextStart()) ++r.read;
  } catch (const IoError& e) {
    r.what = e.what();
  }
  return r;
}

// A part too long to hold: `head`, then `filler` for 64 MiB. Counts the
// bytes given.
ByteSource endless(const QByteArray& head, const QByteArray& filler, qint64& given) {
  return [head, block = filler.repeated(std::max<qsizetype>(1, 4096 / filler.size())), &given]() {
    if (given > (64 << 20)) return QByteArray();
    const QByteArray piece = given == 0 ? head : block;
    given += piece.size();
    return piece;
  };
}

TEST(XmlPartRefuses, TokensGrowingWithoutEndOnceTheyPassTheirLimit) {
  struct Case {
    const char* name;
    QByteArray head, filler;
    const char* refusal;
    qint64 limit;
  };
  const Case cases[] = {
      {"AttributeValue", "<w><c a=\"", "x", "tag, comment or processing instruction is longer", limits::kMaxXmlMarkup},
      {"BlanksInATag", "<w><c", " ", "tag, comment or processing instruction is longer", limits::kMaxXmlMarkup},
      {"Comment", "<w><!--", "x", "tag, comment or processing instruction is longer", limits::kMaxXmlMarkup},
      {"Instruction", "<w><?pi ", "x", "tag, comment or processing instruction is longer", limits::kMaxXmlMarkup},
      {"EndTag", "<w></w", " ", "tag, comment or processing instruction is longer", limits::kMaxXmlMarkup},
      {"PaddedReference", "<w><v>&#", "0", "text between two tags is longer", limits::kMaxXmlTextRun},
      {"Text", "<w><v>", "x", "text between two tags is longer", limits::kMaxXmlTextRun},
      {"CData", "<w><v><![CDATA[", "x", "text between two tags is longer", limits::kMaxXmlTextRun},
  };
  for (const Case& c : cases) {
    qint64 given = 0;
    const std::string text = refusal(endless(c.head, c.filler, given));
    EXPECT_NE(text.find(c.refusal), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find("'xl/part.xml' (line 1, column"), std::string::npos) << c.name << ": " << text;
    // Refused within a few pieces past the limit, whatever follows.
    EXPECT_LT(given, c.limit + 4 * XmlPart::kPieceBytes) << c.name;
  }
}

TEST(XmlPartRefuses, TokensJustWithinTheirLimitLoad) {
  const QByteArray tag = "<c a=\"" + QByteArray(limits::kMaxXmlMarkup - 16, 'x') + "\"/>";
  const QByteArray reference = "<t>&#" + QByteArray(limits::kMaxXmlTextRun - 16, '0') + "65;</t>";
  const QByteArray doc = "<w>" + tag + tag + reference + "</w>";
  for (const qsizetype size : {qsizetype{1000}, qsizetype{65536}, doc.size()}) {
    EXPECT_EQ(refusal(pieces(doc), size), "") << size;
  }
}

TEST(XmlPartRefuses, StructureLimitsAtTheTokenThatPassesThem) {
  const QByteArray ok = "<w><c a=\"1\"/><c a=\"2\"/>";
  QByteArray attributes;
  for (int i = 0; i <= limits::kMaxXmlAttributes; ++i) attributes += " a" + QByteArray::number(i) + "=\"1\"";
  QByteArray declarations;
  for (int i = 0; i <= limits::kMaxXmlNamespaceDeclarations / 2; ++i) {
    declarations += "<x xmlns:a" + QByteArray::number(i) + "=\"urn:a\" xmlns:b" + QByteArray::number(i) + "=\"urn:b\">";
  }
  const struct {
    const char* name;
    QByteArray tail;
    const char* refusal;
  } cases[] = {
      {"Attributes", "<c" + attributes + "/></w>", "more than 64 attributes in 'xl/part.xml' (line 2"},
      {"Declarations", declarations, "More than 128 namespace declarations are in scope in 'xl/part.xml' (line 2"},
      {"Depth", QByteArray("<x>").repeated(limits::kMaxXmlDepth), "nested more than 128 deep in 'xl/part.xml' (line 2"},
      {"Doctype", "<!DOCTYPE w [<!ENTITY e \"x\">]>", "Document type declarations are not allowed"},
      {"UndeclaredEntity", "<t>&e;</t></w>", "Malformed XML: undefined entity in 'xl/part.xml' (line 2"},
      {"UnboundPrefix", "<q:c/></w>", "namespace prefix 'q' is not declared in 'xl/part.xml' (line 2"},
      {"Mismatched", "<c></d></w>", "Malformed XML: mismatched tag in 'xl/part.xml' (line 2"},
      {"Truncated", "<c>", "Malformed XML"},
  };
  for (const auto& c : cases) {
    const QByteArray doc = c.name == std::string("Doctype") ? c.tail + ok : ok + "\n" + c.tail;
    // The elements before the refusal are read first.
    const Refused r = read_until_refused(doc, 5);
    if (r.what.empty()) {
      ADD_FAILURE() << c.name << " loaded";
      continue;
    }
    EXPECT_NE(r.what.find(c.refusal), std::string::npos) << c.name << ": " << r.what;
    if (c.name != std::string("Doctype")) EXPECT_GE(r.read, 3) << c.name;
  }
}
namespace {

// Where expat puts each start tag (line, column), asked in its handler.
std::vector<std::pair<qint64, qint64>> expat_starts(const QByteArray& doc) {
  std::vector<std::pair<qint64, qint64>> out;
  struct Run {
    XML_Parser parser;
    std::vector<std::pair<qint64, qint64>>* out;
  };
  XML_Parser parser = XML_ParserCreate(nullptr);
  Run run{parser, &out};
  XML_SetUserData(parser, &run);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char**) {
    auto* r = static_cast<Run*>(data);
    r->out->emplace_back(static_cast<qint64>(XML_GetCurrentLineNumber(r->parser)),
                         static_cast<qint64>(XML_GetCurrentColumnNumber(r->parser)));
  });
  const bool ok = XML_Parse(parser, doc.constData(), static_cast<int>(doc.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  EXPECT_TRUE(ok);
  return out;
}

// Elements over many lines (LF, CR, CR LF, in texts, tags and attribute
// values), characters of one to four UTF-8 bytes, and texts longer than a
// piece, so that tags are cut at every place between pieces.
QByteArray lines_document(std::mt19937& rng, int elements) {
  const char* const bits[] = {"\n", "\r\n", "\r", "x", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", " ", "&lt;"};
  const auto some = [&](int most) {
    QByteArray out;
    for (int n = static_cast<int>(rng() % static_cast<unsigned>(most)); n > 0; --n) out += bits[rng() % std::size(bits)];
    return out;
  };
  QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<w>";
  for (int i = 0; i < elements; ++i) {
    doc += "<e" + QByteArray(rng() % 2 ? "\r\n" : " ") + "a=\"" + some(6) + "\"" + (rng() % 2 ? "\n" : "") + "/>";
    doc += rng() % 8 == 0 ? QByteArray("x").repeated(300) + some(40) : some(8);
  }
  return doc + "</w>";
}

}  // namespace

TEST(XmlPartRefuses, AtTheLineAndColumnExpatGivesTheElement) {
  // The refusal of element k names where the parser put its tag, however
  // the part is cut into pieces; so does a refusal in a text read long after
  // the element, once its piece is gone.
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    const QByteArray doc = lines_document(rng, 60);
    const auto starts = expat_starts(doc);
    ASSERT_EQ(starts.size(), 61u);
    for (const qsizetype size : {qsizetype{5}, qsizetype{97}, XmlPart::kPieceBytes}) {
      for (std::size_t k = 0; k < starts.size(); ++k) {
        XmlAllowance allowance = parser_only();
        allowance.base_elements = static_cast<qint64>(k);
        XmlBudget budget(allowance);
        std::string text;
        try {
          XmlPart xml(pieces(doc, 61), QStringLiteral("xl/part.xml"), budget, XmlBudget::Part::Values);
          xml.setPieceBytes(size);
          while (xml.nextStart()) {
          }
        } catch (const IoError& e) {
          text = e.what();
        }
        const std::string where = "'xl/part.xml' (line " + std::to_string(starts[k].first) + ", column " +
                                  std::to_string(starts[k].second) + ")";
        EXPECT_NE(text.find(where), std::string::npos) << "round " << round << " piece " << size << " element " << k
                                                       << ": " << text;
      }
    }
  }
  for (const qsizetype size : {qsizetype{5}, qsizetype{97}, XmlPart::kPieceBytes}) {
    const QByteArray doc = lines_document(rng, 20);
    const QByteArray tail = "<b\r\n/>" + QByteArray("y\r\n").repeated(40000) + "</w>";
    const QByteArray whole = doc.left(doc.size() - 4) + tail;
    const auto starts = expat_starts(whole);
    XmlAllowance allowance = parser_only();
    allowance.description_passed_over = 60000;
    XmlBudget budget(allowance);
    std::string text;
    try {
      XmlPart xml(pieces(whole, 61), QStringLiteral("xl/part.xml"), budget, XmlBudget::Part::Description);
      xml.setPieceBytes(size);
      while (xml.nextStart()) {
      }
    } catch (const IoError& e) {
      text = e.what();
    }
    const std::string where = "'xl/part.xml' (line " + std::to_string(starts.back().first) + ", column " +
                              std::to_string(starts.back().second) + ")";
    EXPECT_NE(text.find("characters of blanks"), std::string::npos) << text;
    EXPECT_NE(text.find(where), std::string::npos) << "piece " << size << ": " << text;
  }
}

// Names within their cap load, one byte more is refused at the tag that
// holds it, after the elements before it: element and attribute names (a
// prefix is part of the name) and namespace names.
TEST(XmlPartRefuses, NamesPastTheirCapAtTheirTag) {
  const auto n = [](std::int64_t bytes, char c = 'n') { return QByteArray(static_cast<qsizetype>(bytes), c); };
  const std::int64_t cap = limits::kMaxXmlNameBytes;
  const char* const name = "An element or attribute name is longer than 4096 bytes in 'xl/part.xml' (line 2";
  const char* const uri = "A namespace name is longer than 4096 bytes in 'xl/part.xml' (line 2";
  const struct {
    const char* name;
    QByteArray within, over;
    const char* refusal;
  } cases[] = {
      {"Element", "<" + n(cap) + "/>", "<" + n(cap + 1) + "/>", name},
      {"PrefixedElement", "<p:" + n(cap - 2) + " xmlns:p=\"urn:p\"/>", "<p:" + n(cap - 1) + " xmlns:p=\"urn:p\"/>", name},
      {"Attribute", "<c " + n(cap) + "=\"1\"/>", "<c " + n(cap + 1) + "=\"1\"/>", name},
      {"PrefixedAttribute", "<c xmlns:p=\"urn:p\" p:" + n(cap - 2) + "=\"1\"/>",
       "<c xmlns:p=\"urn:p\" p:" + n(cap - 1) + "=\"1\"/>", name},
      {"Prefix", "<c xmlns:" + n(cap - 6) + "=\"urn:p\"/>", "<c xmlns:" + n(cap - 5) + "=\"urn:p\"/>", name},
      {"NamespaceName", "<c xmlns:p=\"" + n(cap, 'u') + "\"/>", "<c xmlns:p=\"" + n(cap + 1, 'u') + "\"/>", uri},
      {"DefaultNamespaceName", "<c xmlns=\"" + n(cap, 'u') + "\"/>", "<c xmlns=\"" + n(cap + 1, 'u') + "\"/>", uri},
      // Characters of three bytes: the cap counts bytes.
      {"ChineseElement", "<" + QString(cap / 3, u'\u8868').toUtf8() + "/>", "<" + QString(cap / 3 + 1, u'\u8868').toUtf8() + "/>",
       name},
  };
  const QByteArray ok = "<w><c a=\"1\"/><c a=\"2\"/>";
  for (const auto& c : cases) {
    for (const qsizetype size : {qsizetype{5}, qsizetype{4096}, XmlPart::kPieceBytes}) {
      EXPECT_EQ(refusal(pieces(ok + "\n" + c.within + "</w>"), size), "") << c.name << ", pieces of " << size;
      const Refused r = read_until_refused(ok + "\n" + c.over + "</w>", size);
      if (r.what.empty()) {
        ADD_FAILURE() << c.name << " loaded";
        continue;
      }
      EXPECT_NE(r.what.find(c.refusal), std::string::npos) << c.name << ": " << r.what;
      EXPECT_EQ(r.read, 3) << c.name;
    }
  }
}

// The parser keeps every distinct name it meets for the part's life: a part
// of ever new names, each within the cap, is refused once they would take
// its memory past the parser's; the same number of names, repeated, loads.
TEST(XmlPartRefuses, DistinctNamesPastTheParsersMemory) {
  const std::int64_t length = limits::kMaxXmlNameBytes - 16;
  const std::int64_t count = 2 * limits::kMaxXmlParserBytes / length;
  const auto part = [length, count](int distinct) -> ByteSource {
    return [=, at = std::int64_t{-1}]() mutable {
      if (at > count) return QByteArray();
      QByteArray piece = at < 0 ? QByteArray("<w>") : QByteArray();
      for (int i = 0; i < 64 && at < count; ++i, ++at) {
        if (at < 0) continue;
        piece += "<n" + QByteArray::number(at % distinct).rightJustified(12, '0') + QByteArray(length - 13, 'n') + "/>";
      }
      if (at == count) {
        piece += "</w>";
        ++at;
      }
      return piece;
    };
  };
  EXPECT_EQ(refusal(part(1'000)), "");
  const std::string text = refusal(part(static_cast<int>(count)));
  EXPECT_NE(text.find("The names of the part take more than 67108864 bytes of the parser's memory in 'xl/part.xml'"),
            std::string::npos)
      << text;
}

TEST(XmlPartRefuses, AnErrorOfTheSourcePassesThroughUnchanged) {
  int calls = 0;
  const ByteSource source = [&calls]() -> QByteArray {
    if (++calls == 1) return "<w><c/>";
    throw IoError(QStringLiteral("the member is damaged"));
  };
  XmlBudget budget(parser_only());
  XmlPart xml(source, QStringLiteral("p"), budget, XmlBudget::Part::Values);
  try {
    while (xml.nextStart()) {
    }
    ADD_FAILURE() << "loaded";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "the member is damaged");
  }
}

}  // namespace
