#include "sheetgrid/io/xmlpart.h"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheetgrid/io/table.h"
#include "sheetgrid/io/utf8.h"

namespace trelvo::io {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
// The namespaces every parser knows by a fixed number: none, xml, and
// spreadsheetml's (transitional and strict).
constexpr std::string_view kFixedNamespaces[] = {"", kXmlNamespace,
                                                 "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
                                                 "http://purl.oclc.org/ooxml/spreadsheetml/main"};
constexpr int kMainNs = 2;
constexpr int kStrictNs = 3;
// Names (as their bytes) and namespaces the reader keeps; past these counts
// the tables are emptied between pieces, so that a part of ever new names
// costs the reader no more memory than one of few. (Expat keeps its own
// copy of every distinct name, which its memory cap bounds.)
constexpr std::size_t kMaxKeptNames = 4096;
constexpr std::size_t kMaxKeptNamespaces = 1024;

// `utf8` and `text` hold the same ASCII characters (the names the readers
// ask for are ASCII).
bool same_ascii(std::string_view utf8, QStringView text) {
  if (utf8.size() != static_cast<std::size_t>(text.size())) return false;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (static_cast<unsigned char>(utf8[i]) != text[static_cast<qsizetype>(i)].unicode()) return false;
  }
  return true;
}

// Names are a few bytes: a loop beats memcmp's call.
bool same_bytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Sets `out` to the UTF-8 `bytes`, reusing its buffer for ASCII.
void assign_utf8(QString& out, std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      out = decode_utf8(bytes);
      return;
    }
  }
  out.resize(static_cast<qsizetype>(bytes.size()));
  auto* d = reinterpret_cast<char16_t*>(out.data());
  for (std::size_t i = 0; i < bytes.size(); ++i) d[i] = static_cast<unsigned char>(bytes[i]);
}

// Attribute values are mostly a few characters: a loop beats strlen's call.
std::string_view c_string(const char* s) {
  const char* end = s;
  while (*end) ++end;
  return {s, static_cast<std::size_t>(end - s)};
}

bool is_declaration(const char* name) {
  return name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
}

// Copies `n` bytes: names and values are mostly a few bytes, which copies
// of fixed sizes move without a call.
inline void copy_bytes(char* out, const char* in, std::size_t n) {
  if (n > 64) {
    std::memcpy(out, in, n);
    return;
  }
  for (; n >= 8; n -= 8, out += 8, in += 8) std::memcpy(out, in, 8);
  if (n & 4) std::memcpy(out, in, 4), out += 4, in += 4;
  if (n & 2) std::memcpy(out, in, 2), out += 2, in += 2;
  if (n & 1) *out = *in;
}

// The bytes of one piece's events: appended without a call for each, grown
// rarely (a piece's events hold about as many bytes as the piece).
class ByteBuffer {
 public:
  void reserve(std::size_t n) {
    if (n > capacity_) grow(n);
  }
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  const char* data() const { return data_.get(); }
  // Appends the bytes and returns where they start.
  std::uint32_t append(const char* s, std::size_t n) {
    const std::size_t at = size_;
    if (n > capacity_ - size_) grow(size_ + n);
    copy_bytes(data_.get() + size_, s, n);
    size_ += n;
    return static_cast<std::uint32_t>(at);
  }
  std::uint32_t append(const char* s, std::size_t n, const char* t, std::size_t m) {
    const std::size_t at = size_;
    if (n + m > capacity_ - size_) grow(size_ + n + m);
    char* out = data_.get() + size_;
    copy_bytes(out, s, n);
    copy_bytes(out + n, t, m);
    size_ += n + m;
    return static_cast<std::uint32_t>(at);
  }

 private:
  void grow(std::size_t least) {
    const std::size_t capacity = std::max(least, 2 * capacity_);
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

QString markup_refusal() {
  return QStringLiteral("A tag, comment or processing instruction is longer than %1 bytes").arg(limits::kMaxXmlMarkup);
}

QString text_run_refusal() {
  return QStringLiteral("A text between two tags is longer than %1 bytes").arg(limits::kMaxXmlTextRun);
}

// A name the parser reports past its cap: refused before it is kept.
void check_name(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(limits::kMaxXmlNameBytes)) {
    throw IoError(QStringLiteral("An element or attribute name is longer than %1 bytes").arg(limits::kMaxXmlNameBytes));
  }
}

void check_namespace_name(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(limits::kMaxXmlNameBytes)) {
    throw IoError(QStringLiteral("A namespace name is longer than %1 bytes").arg(limits::kMaxXmlNameBytes));
  }
}

// The memory the parser holds for one part, counted through the allocation
// functions it is given: an allocation that would take it past
// limits::kMaxXmlParserBytes fails, which the parser reports as out of
// memory and the reader as a refusal. Each block carries its owner and size
// before it.
struct ParserMemory {
  std::size_t used = 0;
  bool refused = false;
};

struct alignas(std::max_align_t) BlockHeader {
  ParserMemory* owner;
  std::size_t size;
};

// The parser's memory on this thread while it is created or fed: it
// allocates at no other time.
thread_local ParserMemory* t_allocating = nullptr;

class Allocating {
 public:
  explicit Allocating(ParserMemory& memory) : previous_(t_allocating) { t_allocating = &memory; }
  ~Allocating() { t_allocating = previous_; }
  Allocating(const Allocating&) = delete;
  Allocating& operator=(const Allocating&) = delete;

 private:
  ParserMemory* previous_;
};

bool over_budget(ParserMemory* m, std::size_t more) {
  if (!m || more <= static_cast<std::size_t>(limits::kMaxXmlParserBytes) - std::min<std::size_t>(m->used, limits::kMaxXmlParserBytes)) {
    return false;
  }
  m->refused = true;
  return true;
}

void* parser_malloc(std::size_t size) {
  ParserMemory* m = t_allocating;
  if (over_budget(m, size)) return nullptr;
  auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!block) return nullptr;
  block->owner = m;
  block->size = size;
  if (m) m->used += size;
  return block + 1;
}

void* parser_realloc(void* p, std::size_t size) {
  if (!p) return parser_malloc(size);
  BlockHeader* block = static_cast<BlockHeader*>(p) - 1;
  ParserMemory* m = block->owner;
  if (size > block->size && over_budget(m, size - block->size)) return nullptr;
  auto* moved = static_cast<BlockHeader*>(std::realloc(block, sizeof(BlockHeader) + size));
  if (!moved) return nullptr;
  if (m) m->used = m->used - moved->size + size;
  moved->size = size;
  return moved + 1;
}

void parser_free(void* p) {
  if (!p) return;
  BlockHeader* block = static_cast<BlockHeader*>(p) - 1;
  if (block->owner) block->owner->used -= block->size;
  std::free(block);
}

const XML_Memory_Handling_Suite kParserMemory = {&parser_malloc, &parser_realloc, &parser_free};

XML_Parser create_parser(ParserMemory& memory) {
  const Allocating allocating(memory);
  return XML_ParserCreate_MM(nullptr, &kParserMemory, nullptr);
}

}  // namespace

// Expat over the part's pieces. Its callbacks check the structure limits on
// each token as the parser reports it (and the bytes it holds unparsed after
// each piece, so that no token grows past the limits in its buffer), resolve
// namespaces, and append compact events to a buffer the pull reader then
// consumes: at most one piece's worth is held. A callback never throws: it
// records the refusal and stops the parser, and the refusal is thrown when
// the reader reaches it, after the events before it.
class XmlPart::Parser {
 public:
  struct Event {
    Token kind;
    int name = -1;             // Start: the kept local name, or -1: it is at [text, text + size)
    int ns = 0;                // Start: the kept namespace; 0 for none
    std::uint32_t first = 0;   // Start: first attribute
    std::uint32_t count = 0;   // Start: attributes
    std::uint32_t text = 0;    // Text (and Start's own name): offset in bytes_
    std::uint32_t size = 0;
    qint64 raw = 0;            // Text, Other: bytes of the part's XML they were parsed from
    qint64 line = 0;           // Start: where the tag begins, as the parser counts; or a
    qint64 column = 0;         // line of -1 and, in column, the tag's byte index
  };
  struct Attribute {
    int ns;
    std::uint32_t name, name_size, value, value_size;
  };

  Parser(ByteSource source, const QString& part, XmlBudget& budget)
      : owner_(create_parser(memory_), &XML_ParserFree),
        xml_(owner_.get()),
        part_(part),
        source_(std::move(source)),
        budget_(budget) {
    if (!xml_) throw std::bad_alloc();
    XML_SetUserData(xml_, this);
    XML_SetElementHandler(xml_, &Parser::on_start, &Parser::on_end);
    XML_SetCharacterDataHandler(xml_, &Parser::on_text);
    XML_SetCdataSectionHandler(xml_, &Parser::on_cdata, &Parser::on_cdata);
    XML_SetCommentHandler(xml_, &Parser::on_comment);
    XML_SetProcessingInstructionHandler(xml_, &Parser::on_instruction);
    XML_SetXmlDeclHandler(xml_, &Parser::on_declaration);
    XML_SetStartDoctypeDeclHandler(xml_, &Parser::on_doctype);
    XML_SetSkippedEntityHandler(xml_, &Parser::on_skipped_entity);
    XML_SetParamEntityParsing(xml_, XML_PARAM_ENTITY_PARSING_NEVER);
    for (const std::string_view uri : kFixedNamespaces) intern_uri(uri);
    prefixes_.emplace("xml", 1);
    events_.reserve(4096);
    bytes_.reserve(2 * static_cast<std::size_t>(kPieceBytes));
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The next event, or nullptr at the end of the document; throws IoError
  // for a refusal or malformed XML once the events before it are read.
  const Event* next() {
    while (next_ == events_.size()) {
      if (!fill()) return nullptr;
    }
    return &events_[next_++];
  }

  QString located(const QString& what) {
    resolve_position();
    return QStringLiteral("%1 in '%2' (line %3, column %4)").arg(what, part_).arg(line_).arg(column_);
  }

  std::string_view bytes(std::uint32_t at, std::uint32_t size) const { return {bytes_.data() + at, size}; }
  // The next event is the end of the element the reader stands on.
  bool ends_next() const {
    return next_ < events_.size() ? events_[next_].kind == Token::End : false;
  }
  // The event next() gave last.
  const Event& last() const { return events_[next_ - 1]; }

  // The reader moves onto a start element.
  void enter(const Event& e) {
    start_ = &e;
    line_ = e.line;
    column_ = e.column;
    held_ = false;
    current_ns_ = e.ns;
    current_name_ = e.name;
    current_name_bytes_ = e.name < 0 ? bytes(e.text, e.size) : name_bytes_[static_cast<std::size_t>(e.name)];
    name_ready_ = false;
    if (values_.size() < e.count) values_.resize(e.count);
    converted_ = 0;
  }

  qsizetype piece_bytes_ = kPieceBytes;  // what one piece handed to expat holds at least
  // The reader's view of the current start element.
  const Event* start_ = nullptr;
  // Where the current start element's tag begins; a line of -1 while it is
  // only known as the byte index in column_.
  qint64 line_ = 1;
  qint64 column_ = 0;
  std::vector<Attribute> attributes_;
  std::vector<std::string_view> name_bytes_;  // the kept names, by id: the keys of name_ids_
  std::vector<QString> uris_;
  // The values (and a name not kept) of the current start element as asked
  // for, each converted once.
  mutable std::vector<QString> values_;
  mutable std::uint64_t converted_ = 0;  // bit i: values_[i] holds attribute i (at most 64)
  // The last start element's name: kept, or -1; its bytes (in the kept
  // table or the piece's events), and its text once asked for (or once
  // those bytes go).
  int current_name_ = -1;
  int current_ns_ = 0;
  std::string_view current_name_bytes_;
  mutable QString name_text_;
  mutable bool name_ready_ = false;

  QStringView name() const {
    if (!name_ready_) {
      assign_utf8(name_text_, current_name_bytes_);
      name_ready_ = true;
    }
    return name_text_;
  }

 private:
  struct Binding {
    std::string prefix;
    int previous;  // the namespace the prefix had before, or -1 when unbound
  };
  struct Open {
    std::size_t bindings;  // bindings_ before the element's own
    int declarations;
  };

  // A byte of the part and the line and column (0-based, in characters)
  // the parser gives for it.
  struct Position {
    qint64 index = 0;
    qint64 line = 1;
    qint64 column = 0;
  };

  // The line and column of the current start element, worked out from the
  // bytes it lies in as the parser counts them: a line end is LF, CR or
  // CR LF, a character a byte that does not continue a UTF-8 sequence.
  void resolve_position() {
    if (line_ >= 0) return;
    const QByteArray& bytes = held_ ? held_window_ : window_;
    Position at = held_ ? held_base_ : base_;
    const qint64 end = column_ - at.index;
    const char* p = bytes.constData();
    for (qint64 i = 0; i < end && i < bytes.size(); ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c == '\n') {
        ++at.line, at.column = 0;
      } else if (c == '\r') {
        ++at.line, at.column = 0;
        if (i + 1 < bytes.size() && p[i + 1] == '\n') ++i;
      } else if ((c & 0xC0) != 0x80) {
        ++at.column;
      }
    }
    line_ = at.line;
    column_ = at.column;
  }

  // Parses pieces until events arrive; false at the end of the document.
  bool fill() {
    // The current start element may still be asked where it is once its
    // piece is gone: its bytes are kept (shared, not copied).
    if (line_ < 0 && !held_) {
      held_window_ = window_;
      held_base_ = base_;
      held_ = true;
    }
    // The current element's name outlives the events' bytes as text.
    if (current_name_ < 0) name();
    events_.clear();
    attributes_.clear();
    bytes_.clear();
    next_ = 0;
    start_ = nullptr;
    trim_tables();
    while (events_.empty()) {
      if (out_of_memory_) throw std::bad_alloc();
      if (!error_.isEmpty()) throw IoError(error_);
      if (finished_) return false;
      feed();
    }
    return true;
  }

  void feed() {
    // While a token is pending the parser rescans it from its start with each
    // piece, so the pieces grow with it (its bytes are scanned a few times in
    // all, not once a piece), though never much past the token's limit.
    const qint64 limit = pending_reference_ ? limits::kMaxXmlTextRun : limits::kMaxXmlMarkup;
    const qint64 least = fed_ == 0 ? 4 : 1;  // the first bytes tell the encoding
    const QByteArray piece =
        take(std::max<qint64>({least, piece_bytes_, std::min(pending_, limit + 1 - pending_)}));
    if (piece.isEmpty()) {
      move_window(QByteArray());
      parse(nullptr, 0, true);
      finished_ = true;
      return;
    }
    if (const auto refusal = budget_.fed(piece.size())) throw IoError(where_parser_is(*refusal));
    if (fed_ == 0) check_first_bytes(piece);
    piece_ = piece;
    piece_start_ = fed_;
    fed_ += piece.size();
    move_window(piece);
    parse(piece.constData(), static_cast<int>(piece.size()), false);
    if (error_.isEmpty()) check_pending();
    if (error_.isEmpty()) mark_position();
  }

  // The start events of the piece about to be parsed lie in the bytes the
  // parser still holds and the piece: they become the window.
  void move_window(const QByteArray& piece) {
    if (!lazy_positions_) {
      window_ = piece;
      return;
    }
    const qint64 kept = next_base_.index - base_.index;
    window_ = kept >= window_.size() ? piece : window_.sliced(kept) + piece;
    base_ = next_base_;
  }

  // After a piece: where the parser stands (at the bytes it holds
  // unparsed), for the start events of the next piece to count on from. In
  // UTF-8 only; UTF-16 parts ask the parser at each start element.
  void mark_position() {
    const qint64 index = XML_GetCurrentByteIndex(xml_);
    if (wide_ || index < base_.index || index > fed_) {
      lazy_positions_ = false;
      return;
    }
    if (!lazy_positions_) base_.index = piece_start_;  // the window is the piece alone
    if (index - base_.index > window_.size()) {
      lazy_positions_ = false;
      return;
    }
    next_base_ = Position{index, static_cast<qint64>(XML_GetCurrentLineNumber(xml_)),
                          static_cast<qint64>(XML_GetCurrentColumnNumber(xml_))};
    lazy_positions_ = true;
  }

  // Up to `want` bytes of the part; fewer only at its end.
  QByteArray take(qint64 want) {
    QByteArray out;
    while (out.size() < want) {
      if (at_ == chunk_.size()) {
        if (!source_) break;
        chunk_ = source_();
        at_ = 0;
        if (chunk_.isEmpty()) {
          source_ = nullptr;
          break;
        }
      }
      const qsizetype n = std::min<qint64>(chunk_.size() - at_, want - out.size());
      if (out.isEmpty() && at_ == 0 && n == chunk_.size()) {
        out = chunk_;
      } else {
        out.append(chunk_.constData() + at_, n);
      }
      at_ += n;
    }
    return out;
  }

  void parse(const char* data, int size, bool final) {
    const Allocating allocating(memory_);
    if (XML_Parse(xml_, data, size, final ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR && error_.isEmpty()) {
      if (memory_.refused) {
        error_ = where_parser_is(
            QStringLiteral("The names of the part take more than %1 bytes of the parser's memory").arg(limits::kMaxXmlParserBytes));
        return;
      }
      error_ = where_parser_is(
          QStringLiteral("Malformed XML: %1").arg(decode_utf8(XML_ErrorString(XML_GetErrorCode(xml_)))));
    }
  }

  // The bytes the parser holds after a piece belong to one token it has not
  // finished: a tag, comment or processing instruction, or a reference in a
  // text (text itself it reports as it goes).
  void check_pending() {
    const qint64 index = XML_GetCurrentByteIndex(xml_);
    pending_ = index < 0 ? 0 : fed_ - index;
    if (pending_ == 0) return;
    if (index >= piece_start_) {
      const qsizetype at = index - piece_start_;
      const char* p = piece_.constData();
      pending_reference_ = p[at] == '&' || (at + 1 < piece_.size() && p[at] == '\0' && p[at + 1] == '&');
    }
    if (pending_ > (pending_reference_ ? limits::kMaxXmlTextRun : limits::kMaxXmlMarkup)) {
      error_ = where_parser_is(pending_reference_ ? text_run_refusal() : markup_refusal());
    }
  }

  // UTF-32 the parser would misread as malformed; the width and byte order
  // of UTF-16, for the declared encoding to agree with.
  void check_first_bytes(const QByteArray& head) {
    const auto starts = [&head](std::initializer_list<unsigned char> bytes) {
      if (head.size() < static_cast<qsizetype>(bytes.size())) return false;
      qsizetype i = 0;
      for (const unsigned char b : bytes) {
        if (static_cast<unsigned char>(head[i++]) != b) return false;
      }
      return true;
    };
    if (starts({0, 0, 0xFE, 0xFF}) || starts({0, 0, 0, '<'}) || starts({0xFF, 0xFE, 0, 0}) || starts({'<', 0, 0, 0})) {
      throw IoError(QStringLiteral("The encoding UTF-32 is not allowed (only UTF-8 and UTF-16) in '%1'").arg(part_));
    }
    if (starts({0xFE, 0xFF}) || starts({0, '<'})) {
      wide_ = true, big_ = true, mark_ = static_cast<unsigned char>(head[0]) == 0xFE;
    } else if (starts({0xFF, 0xFE}) || starts({'<', 0})) {
      wide_ = true, big_ = false, mark_ = static_cast<unsigned char>(head[0]) == 0xFF;
    }
  }

  QString where_parser_is(const QString& what) const {
    return QStringLiteral("%1 in '%2' (line %3, column %4)")
        .arg(what, part_)
        .arg(static_cast<qint64>(XML_GetCurrentLineNumber(xml_)))
        .arg(static_cast<qint64>(XML_GetCurrentColumnNumber(xml_)));
  }

  // Records the refusal and stops the parser; thrown once the reader gets
  // there.
  void stop(const QString& what) {
    XML_StopParser(xml_, XML_FALSE);
    if (error_.isEmpty()) error_ = where_parser_is(what);
  }

  // stop() for a callback that failed; nothing it does may throw.
  void stop_after(const char* what) noexcept {
    XML_StopParser(xml_, XML_FALSE);
    try {
      stop(decode_utf8(what));
    } catch (...) {
      out_of_memory_ = true;
    }
  }

  // Runs a callback's body: nothing escapes into the parser.
  template <typename Body>
  static void guarded(void* self, Body&& body) {
    auto* p = static_cast<Parser*>(self);
    if (!p->error_.isEmpty()) return;
    if (p->out_of_memory_) return;
    try {
      body(*p);
    } catch (const std::bad_alloc&) {
      p->stop_after("Not enough memory to read the part");
    } catch (const std::exception& e) {
      p->stop_after(e.what());
    } catch (...) {
      p->stop_after("The part could not be read");
    }
  }

  int intern_uri(std::string_view uri) {
    const auto found = uri_ids_.find(std::string(uri));
    if (found != uri_ids_.end()) return found->second;
    const int id = static_cast<int>(uris_.size());
    uris_.push_back(decode_utf8(uri));
    uri_ids_.emplace(std::string(uri), id);
    return id;
  }

  // The kept name, or -1 while the table is full (until the next piece).
  // Each name is kept once, as its bytes: its text is made when asked for.
  int intern_name(std::string_view name) {
    Cached& slot = cache_[(name.size() * 31 + static_cast<unsigned char>(name.empty() ? 0 : name[0])) % kCache];
    if (slot.id >= 0 && same_bytes(slot.key, name)) return slot.id;
    auto found = name_ids_.find(std::string(name));
    if (found == name_ids_.end()) {
      if (name_bytes_.size() >= kMaxKeptNames) return -1;
      found = name_ids_.emplace(std::string(name), static_cast<int>(name_bytes_.size())).first;
      name_bytes_.push_back(found->first);
    }
    slot.key = found->first;
    slot.id = found->second;
    return slot.id;
  }

  // Between pieces no event refers to a kept name: the tables that have
  // grown too long start again, the namespaces in scope kept.
  void trim_tables() {
    if (name_bytes_.size() >= kMaxKeptNames) {
      if (current_name_ >= 0) name();
      current_name_ = -1;
      current_name_bytes_ = {};
      name_bytes_.clear();
      name_ids_.clear();
      for (Cached& c : cache_) c = Cached{};
    }
    if (uris_.size() > kMaxKeptNamespaces) {
      std::vector<QString> old = std::move(uris_);
      uris_.clear();
      uri_ids_.clear();
      for (const std::string_view uri : kFixedNamespaces) intern_uri(uri);
      const auto keep = [&](int& id) {
        if (id > 0) id = intern_uri(old[static_cast<std::size_t>(id)].toStdString());
      };
      for (auto& [prefix, id] : prefixes_) keep(id);
      for (Binding& b : bindings_) keep(b.previous);
      keep(default_ns_);
      keep(current_ns_);
    }
  }

  // The namespace a prefix stands for, or -1 when it is not declared.
  int lookup(std::string_view prefix) const {
    const auto found = prefixes_.find(std::string(prefix));
    return found == prefixes_.end() ? -1 : found->second;
  }

  void bind(const char* attribute, const char* value) {
    const std::string_view uri(value);
    check_name(std::strlen(attribute));
    check_namespace_name(uri.size());
    if (attribute[5] == '\0') {
      bindings_.push_back(Binding{std::string(), default_ns_});
      default_ns_ = intern_uri(uri);
      return;
    }
    const std::string prefix(attribute + 6);
    if (uri.empty()) throw IoError(QStringLiteral("Malformed XML: the prefix '%1' is bound to an empty namespace name")
                                       .arg(QString::fromStdString(prefix)));
    const auto found = prefixes_.find(prefix);
    bindings_.push_back(Binding{prefix, found == prefixes_.end() ? -1 : found->second});
    prefixes_[prefix] = intern_uri(uri);
  }

  void unbind(std::size_t to) {
    while (bindings_.size() > to) {
      Binding& b = bindings_.back();
      if (b.prefix.empty()) {
        default_ns_ = b.previous;
      } else if (b.previous < 0) {
        prefixes_.erase(b.prefix);
      } else {
        prefixes_[b.prefix] = b.previous;
      }
      bindings_.pop_back();
    }
  }

  [[noreturn]] static void undeclared(std::string_view prefix) {
    throw IoError(QStringLiteral("Malformed XML: the namespace prefix '%1' is not declared")
                      .arg(decode_utf8(prefix)));
  }

  // The namespace and local name of a qualified name; `element` names take
  // the default namespace.
  std::pair<int, std::string_view> resolve(const char* qname, bool element) const {
    const char* colon = nullptr;
    const char* end = qname;
    for (; *end; ++end) {
      if (*end == ':' && !colon) colon = end;
    }
    check_name(static_cast<std::size_t>(end - qname));
    if (!colon) return {element ? default_ns_ : 0, std::string_view(qname, static_cast<std::size_t>(end - qname))};
    const std::string_view prefix(qname, static_cast<std::size_t>(colon - qname));
    const int ns = lookup(prefix);
    if (ns < 0) undeclared(prefix);
    return {ns, std::string_view(colon + 1, static_cast<std::size_t>(end - colon - 1))};
  }

  std::uint32_t store(const char* s, std::size_t n) { return bytes_.append(s, n); }
  std::uint32_t store(const char* s, std::size_t n, const char* t, std::size_t m) { return bytes_.append(s, n, t, m); }

  void start(const char* qname, const char** atts) {
    if (XML_GetCurrentByteCount(xml_) > limits::kMaxXmlMarkup) return stop(markup_refusal());
    if (open_.size() + 1 > static_cast<std::size_t>(limits::kMaxXmlDepth)) {
      return stop(QStringLiteral("Elements are nested more than %1 deep").arg(limits::kMaxXmlDepth));
    }
    run_ = 0;
    int attributes = 0, declarations = 0;
    for (const char** a = atts; *a; a += 2) ++(is_declaration(*a) ? declarations : attributes);
    if (attributes + declarations > limits::kMaxXmlAttributes) {
      return stop(QStringLiteral("An element has more than %1 attributes").arg(limits::kMaxXmlAttributes));
    }
    if (in_scope_ + declarations > limits::kMaxXmlNamespaceDeclarations) {
      return stop(QStringLiteral("More than %1 namespace declarations are in scope")
                      .arg(limits::kMaxXmlNamespaceDeclarations));
    }
    open_.push_back(Open{bindings_.size(), declarations});
    in_scope_ += declarations;
    if (declarations > 0) {
      for (const char** a = atts; *a; a += 2) {
        if (is_declaration(*a)) bind(a[0], a[1]);
      }
    }
    Event e{Token::Start};
    const auto [ns, local] = resolve(qname, true);
    e.ns = ns;
    e.name = intern_name(local);
    if (e.name < 0) {
      e.text = store(local.data(), local.size());
      e.size = static_cast<std::uint32_t>(local.size());
    }
    e.first = static_cast<std::uint32_t>(attributes_.size());
    e.count = static_cast<std::uint32_t>(attributes);
    for (const char** a = atts; *a; a += 2) {
      if (declarations > 0 && is_declaration(*a)) continue;
      // The local name and namespace (an attribute without a prefix has
      // none), then the value, found in one pass over each.
      const char* const qualified = a[0];
      const char* end = qualified;
      const char* colon = nullptr;
      for (; *end; ++end) {
        if (*end == ':' && !colon) colon = end;
      }
      check_name(static_cast<std::size_t>(end - qualified));
      int attribute_ns = 0;
      const char* local = qualified;
      if (colon) {
        const std::string_view prefix(qualified, static_cast<std::size_t>(colon - qualified));
        attribute_ns = lookup(prefix);
        if (attribute_ns < 0) {
          undeclared(prefix);
        }
        local = colon + 1;
      }
      const auto name_size = static_cast<std::uint32_t>(end - local);
      const std::string_view value = c_string(a[1]);
      // The name and its value side by side, in one copy.
      const std::uint32_t at = store(local, name_size, value.data(), value.size());
      attributes_.push_back(Attribute{attribute_ns, at, name_size, at + name_size, static_cast<std::uint32_t>(value.size())});
    }
    if (lazy_positions_) {
      e.line = -1;
      e.column = static_cast<qint64>(XML_GetCurrentByteIndex(xml_));
    } else {
      e.line = static_cast<qint64>(XML_GetCurrentLineNumber(xml_));
      e.column = static_cast<qint64>(XML_GetCurrentColumnNumber(xml_));
    }
    events_.push_back(e);
  }

  void end() {
    if (XML_GetCurrentByteCount(xml_) > limits::kMaxXmlMarkup) return stop(markup_refusal());
    run_ = 0;
    const Open open = open_.back();
    open_.pop_back();
    unbind(open.bindings);
    in_scope_ -= open.declarations;
    events_.push_back(Event{Token::End});
  }

  // Text, and the bytes it was parsed from: a run of characters, a
  // reference, or a CDATA section's delimiters (`s` empty).
  void text(std::string_view s) {
    const int raw = XML_GetCurrentByteCount(xml_);
    run_ += raw;
    if (run_ > limits::kMaxXmlTextRun) return stop(text_run_refusal());
    if (events_.empty() || events_.back().kind != Token::Text) {
      Event e{Token::Text};
      e.text = static_cast<std::uint32_t>(bytes_.size());
      events_.push_back(e);
    }
    Event& e = events_.back();
    bytes_.append(s.data(), s.size());
    e.size += static_cast<std::uint32_t>(s.size());
    e.raw += raw;
  }

  // A comment or processing instruction, passed over whole.
  void other() {
    const int raw = XML_GetCurrentByteCount(xml_);
    if (raw > limits::kMaxXmlMarkup) return stop(markup_refusal());
    run_ = 0;
    Event e{Token::Other};
    e.raw = raw;
    events_.push_back(e);
  }

  // The declared encoding must be UTF-8 or UTF-16 and agree with the first
  // bytes ("UTF-16" without a byte-order mark is little-endian).
  void declaration(const char* encoding) {
    if (!encoding) return;
    const QString name = decode_utf8(encoding);
    const QString lower = name.toLower();
    const bool utf8 = lower == QLatin1String("utf-8");
    const bool utf16 = lower == QLatin1String("utf-16");
    const bool le = lower == QLatin1String("utf-16le");
    const bool be = lower == QLatin1String("utf-16be");
    if (!(utf8 || utf16 || le || be)) {
      return stop(QStringLiteral("The encoding %1 is not allowed (only UTF-8 and UTF-16)").arg(name));
    }
    const bool big = utf16 ? mark_ && big_ : be;
    if (utf8 ? wide_ : !wide_ || big != big_) {
      return stop(QStringLiteral("The declared encoding %1 does not match the bytes of the part").arg(name));
    }
  }

  static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char** atts) {
    guarded(self, [&](Parser& p) { p.start(name, atts); });
  }
  static void XMLCALL on_end(void* self, const XML_Char*) {
    guarded(self, [](Parser& p) { p.end(); });
  }
  static void XMLCALL on_text(void* self, const XML_Char* s, int len) {
    guarded(self, [&](Parser& p) { p.text(std::string_view(s, static_cast<std::size_t>(len))); });
  }
  static void XMLCALL on_cdata(void* self) {
    guarded(self, [](Parser& p) { p.text(std::string_view()); });
  }
  static void XMLCALL on_comment(void* self, const XML_Char*) {
    guarded(self, [](Parser& p) { p.other(); });
  }
  static void XMLCALL on_instruction(void* self, const XML_Char*, const XML_Char*) {
    guarded(self, [](Parser& p) { p.other(); });
  }
  static void XMLCALL on_declaration(void* self, const XML_Char*, const XML_Char* encoding, int) {
    guarded(self, [&](Parser& p) { p.declaration(encoding); });
  }
  static void XMLCALL on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    guarded(self, [](Parser& p) { p.stop(QStringLiteral("Document type declarations are not allowed")); });
  }
  static void XMLCALL on_skipped_entity(void* self, const XML_Char* name, int) {
    guarded(self, [&](Parser& p) {
      p.stop(QStringLiteral("Unresolved entity reference '%1'").arg(decode_utf8(name)));
    });
  }

  ParserMemory memory_;  // before the parser, which frees into it
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> owner_;
  XML_Parser xml_;
  QString part_;
  ByteSource source_;
  XmlBudget& budget_;
  QByteArray chunk_;  // the source's last piece, from at_ on not yet taken
  qsizetype at_ = 0;
  QByteArray piece_;  // the piece last parsed, starting at byte piece_start_ of the part
  qint64 piece_start_ = 0;
  qint64 fed_ = 0;
  qint64 pending_ = 0;
  bool pending_reference_ = false;
  bool wide_ = false;  // UTF-16, told by the first bytes
  bool big_ = false;
  bool mark_ = false;
  bool finished_ = false;
  bool lazy_positions_ = false;  // start events hold their byte index, not their line and column
  // The bytes of the part from base_ on that the start events of the piece
  // being read lie in; where the parser stood after the piece.
  QByteArray window_;
  Position base_;
  Position next_base_;
  // The window of the current start element, once its piece is gone.
  QByteArray held_window_;
  Position held_base_;
  bool held_ = false;
  bool out_of_memory_ = false;  // a callback failed and could not even say why
  QString error_;  // the refusal waiting behind the events, if any

  std::vector<Event> events_;
  std::size_t next_ = 0;
  ByteBuffer bytes_;

  std::vector<Open> open_;
  std::vector<Binding> bindings_;
  std::unordered_map<std::string, int> prefixes_;
  int default_ns_ = 0;
  int in_scope_ = 0;
  qint64 run_ = 0;  // bytes of the text run since the last tag

  std::unordered_map<std::string, int> uri_ids_;
  std::unordered_map<std::string, int> name_ids_;
  struct Cached {
    std::string_view key;
    int id = -1;
  };
  static constexpr std::size_t kCache = 16;
  Cached cache_[kCache];
};

XmlPart::XmlPart(const QByteArray& bytes, const QString& part, XmlBudget& budget, XmlBudget::Part kind)
    : XmlPart(ByteSource([bytes, given = false]() mutable {
                if (given) return QByteArray();
                given = true;
                return bytes;
              }),
              part, budget, kind) {}

XmlPart::XmlPart(ByteSource source, const QString& part, XmlBudget& budget, XmlBudget::Part kind)
    : parser_(std::make_unique<Parser>(std::move(source), part, budget)), budget_(budget), kind_(kind) {}

XmlPart::~XmlPart() = default;

void XmlPart::setPieceBytes(qsizetype bytes) { parser_->piece_bytes_ = std::max<qsizetype>(1, bytes); }

void XmlPart::fail(const QString& what) const { throw IoError(parser_->located(what)); }

void XmlPart::pass_over(qint64 bytes) {
  if (const auto refusal = budget_.passed_over(kind_, bytes)) fail(*refusal);
}

XmlPart::Token XmlPart::step() {
  Parser& p = *parser_;
  p.start_ = nullptr;
  const Parser::Event* e = p.next();
  if (!e) return Token::EndDocument;
  switch (e->kind) {
    case Token::Start:
      ++depth_;
      p.enter(*e);
      if (const auto refusal = budget_.element(kind_)) fail(*refusal);
      break;
    case Token::End:
      --depth_;
      break;
    case Token::Text:
      if (depth_ != text_depth_) pass_over(e->raw);
      break;
    case Token::Other:
      pass_over(e->raw);
      break;
    case Token::EndDocument:
      break;
  }
  return e->kind;
}

bool XmlPart::nextStart() {
  for (;;) {
    const Token token = step();
    if (token == Token::Start) return true;
    if (token == Token::EndDocument) return false;
  }
}

bool XmlPart::nextChild(int depth) {
  for (;;) {
    if (depth_ < depth) return false;
    const Token token = step();
    if (token == Token::Start) {
      if (depth_ == depth + 1) return true;
    } else if (token == Token::EndDocument) {
      return false;
    } else if (token == Token::End && depth_ < depth) {
      return false;
    }
  }
}

QString XmlPart::text(qsizetype max_chars) {
  QString out;
  qint64 raw = 0;
  const int start = depth_;
  text_depth_ = start;
  for (;;) {
    const Token token = step();
    if (token == Token::Text) {
      if (depth_ == start) {
        // step() just read this event: it is the one before the cursor.
        const Parser::Event& e = parser_->last();
        const std::string_view bytes = parser_->bytes(e.text, e.size);
        if (out.isEmpty()) out = decode_utf8(bytes);
        else out += decode_utf8(bytes);
        raw += e.raw;
        if (out.size() > max_chars) fail(QStringLiteral("A cell text is longer than %1 characters").arg(max_chars));
      }
    } else if ((token == Token::End && depth_ < start) || token == Token::EndDocument) {
      text_depth_ = -1;
      text_bytes_ = raw;
      return out;
    }
  }
}

void XmlPart::keep(qint64 units) {
  if (const auto refusal = budget_.kept(text_bytes_, units)) fail(*refusal);
}

void XmlPart::skip() {
  const int start = depth_;
  while (depth_ >= start) {
    if (step() == Token::EndDocument) return;
  }
}

QStringView XmlPart::name() const { return parser_->name(); }

QStringView XmlPart::namespaceUri() const { return parser_->uris_[static_cast<std::size_t>(parser_->current_ns_)]; }

bool XmlPart::isMain(QLatin1String local) const {
  const Parser& p = *parser_;
  if (p.current_ns_ != kMainNs && p.current_ns_ != kStrictNs) return false;
  if (p.current_name_ < 0 && p.name_ready_) return name() == local;
  return same_bytes(p.current_name_bytes_, std::string_view(local.data(), static_cast<std::size_t>(local.size())));
}

std::string_view XmlPart::attributeBytes(std::string_view local) const {
  const Parser& p = *parser_;
  if (!p.start_) return {};
  for (std::uint32_t i = 0; i < p.start_->count; ++i) {
    const Parser::Attribute& a = p.attributes_[p.start_->first + i];
    if (a.ns != 0 || !same_bytes(p.bytes(a.name, a.name_size), local)) continue;
    return a.value_size == 0 ? std::string_view("", 0) : p.bytes(a.value, a.value_size);
  }
  return {};
}

bool XmlPart::skipIfEmpty() {
  if (!parser_->ends_next()) return false;
  step();
  return true;
}

QStringView XmlPart::attributeView(QStringView local) const {
  const Parser& p = *parser_;
  if (!p.start_) return QStringView();
  for (std::uint32_t i = 0; i < p.start_->count; ++i) {
    const Parser::Attribute& a = p.attributes_[p.start_->first + i];
    if (a.ns != 0 || !same_ascii(p.bytes(a.name, a.name_size), local)) continue;
    if (a.value_size == 0) return QStringView(u"");
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (!(p.converted_ & bit)) {
      assign_utf8(p.values_[i], p.bytes(a.value, a.value_size));
      p.converted_ |= bit;
    }
    return p.values_[i];
  }
  return QStringView();
}

QString XmlPart::relationshipAttribute(QStringView local) const {
  const Parser& p = *parser_;
  if (!p.start_) return QString();
  for (std::uint32_t i = 0; i < p.start_->count; ++i) {
    const Parser::Attribute& a = p.attributes_[p.start_->first + i];
    if (a.ns > 0 && p.uris_[static_cast<std::size_t>(a.ns)].endsWith(QLatin1String("relationships")) &&
        same_ascii(p.bytes(a.name, a.name_size), local)) {
      return decode_utf8(p.bytes(a.value, a.value_size));
    }
  }
  return QString();
}

}  // namespace trelvo::io
