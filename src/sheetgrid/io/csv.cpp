/*
 * Reads and writes comma-separated text. parse_csv strips one leading byte-order mark and checks
 * the bytes as strict UTF-8. It then feeds every UTF-16 unit to CsvParser, signalling each line
 * end and the end of input separately. The parser puts one column per value and one row per
 * non-blank record into a TableBuilder. write_csv passes the bytes of format_csv to AtomicFile,
 * which checks them with verifyContent before commit.
 */
#include "sheetgrid/io/csv.h"

#include "fitcore/limits.h"
#include "sheetgrid/io/atomicfile.h"
#include "sheetgrid/io/fileread.h"
#include "sheetgrid/io/tablesize.h"
#include "sheetgrid/io/utf8.h"

namespace trelvo::io {
namespace {

// The reader's states, as Python's _csv module names them.
enum class State { StartRecord, StartField, InField, InQuotedField, QuoteInQuotedField, EatCrNl };

// A state machine: feed takes one unit at a time, the driver calls end_of_line at each line end
// and end_of_input once at the end, and only then finish.
class CsvParser {
 public:
  Table finish() { return table_.finish(); }

  void feed(char16_t c) {
    switch (state_) {
      case State::StartRecord:
        // A line end at the start of a record saves no value, so a blank line reaches end_record
        // with a record of length zero.
        if (c == '\n' || c == '\r') {
          state_ = State::EatCrNl;
          break;
        }
        state_ = State::StartField;
        [[fallthrough]];
      case State::StartField:
        if (c == '\n' || c == '\r') {
          save_field();
          state_ = State::EatCrNl;
        } else if (c == '"') {
          state_ = State::InQuotedField;
        } else if (c == ',') {
          save_field();
        } else {
          add_char(c);
          state_ = State::InField;
        }
        break;
      case State::InField:
        if (c == '\n' || c == '\r') {
          save_field();
          state_ = State::EatCrNl;
        } else if (c == ',') {
          save_field();
          state_ = State::StartField;
        } else {
          add_char(c);
        }
        break;
      case State::InQuotedField:
        if (c == '"') {
          state_ = State::QuoteInQuotedField;
        } else {
          add_char(c);
        }
        break;
      // After a quote inside quotes, a second quote is a literal one and a comma or line end
      // closes the value. Anything else joins the value, which goes on unquoted: "ab"c gives abc.
      case State::QuoteInQuotedField:
        if (c == '"') {
          add_char(c);
          state_ = State::InQuotedField;
        } else if (c == ',') {
          save_field();
          state_ = State::StartField;
        } else if (c == '\n' || c == '\r') {
          save_field();
          state_ = State::EatCrNl;
        } else {
          add_char(c);
          state_ = State::InField;
        }
        break;
      case State::EatCrNl:
        break;  // a line ends right after its CR or LF, so only line-end characters come here
    }
  }

  // The end of one line (after its CR, LF or CR LF, or at the end of input).
  void end_of_line() {
    switch (state_) {
      case State::StartRecord:
      // Inside quotes the line end was kept as data, so the record goes on and no row is closed.
      case State::InQuotedField:
        break;
      case State::StartField:
      case State::InField:
      case State::QuoteInQuotedField:
        save_field();
        state_ = State::StartRecord;
        break;
      case State::EatCrNl:
        state_ = State::StartRecord;
        break;
    }
    // For x,y then LF: feed saved y on the LF, EatCrNl turns into StartRecord here, and the record
    // of two values becomes row rows_.
    if (state_ == State::StartRecord) end_record();
  }

  void end_of_input() {
    // After the last end_of_line, the only value that can still be unsaved is one inside an
    // unclosed quote. Empty input arrives in StartRecord and adds no row.
    if (state_ == State::InQuotedField || field_len_ != 0) {
      save_field();
      end_record();
    }
  }

 private:
  void add_char(char16_t c) {
    // Low surrogates are not counted, so a surrogate pair counts as one character. The check comes
    // before the increment, so a value of exactly kMaxCsvFieldChars passes and one more throws.
    if (!QChar::isLowSurrogate(c)) {
      if (field_len_ >= limits::kMaxCsvFieldChars) {
        throw IoError(QStringLiteral("field larger than field limit (%1)").arg(limits::kMaxCsvFieldChars));
      }
      ++field_len_;
    }
    field_.append(QChar(c));
  }

  void save_field() {
    // The column is the value's position within its record, and the row is the number of records
    // kept so far.
    table_.put(rows_, record_len_++, field_);
    field_.clear();
    field_len_ = 0;
  }

  void end_record() {
    if (record_len_ == 0) return;  // a blank line takes no row
    ++rows_;
    record_len_ = 0;
  }

  State state_ = State::StartRecord;
  QString field_;
  qsizetype field_len_ = 0;
  TableBuilder table_;
  int rows_ = 0;        // records kept so far
  int record_len_ = 0;  // values of the record being read
};

bool needs_quotes(const QString& value) {
  for (const QChar ch : value) {
    const char16_t c = ch.unicode();
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

Table parse_csv(const QByteArray& bytes) {
  QByteArray body = bytes;
  // Only one mark is stripped here; any further leading marks survive decoding as U+FEFF
  // characters of the first value.
  if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
  const QString text = decode_utf8_strict(body);
  CsvParser parser;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    parser.feed(c);
    // For CR LF the line ends only at the LF, so the pair calls end_of_line once; a lone CR ends a
    // line by itself.
    if (c == '\n' || (c == '\r' && (i + 1 == n || text[i + 1] != u'\n'))) parser.end_of_line();
  }
  // A last line with no line end still closes its record.
  if (n > 0 && text[n - 1] != u'\n' && text[n - 1] != u'\r') parser.end_of_line();
  parser.end_of_input();
  return parser.finish();
}

Table read_csv(const QString& path) {
  return parse_csv(read_whole_file(path, limits::kMaxDecompressedBytes));
}

QByteArray format_csv(const TextRows& rows) {
  QString out;
  for (const auto& row : rows) {
    bool first = true;
    for (const QString& value : row) {
      if (!first) out.append(u',');
      first = false;
      // A value accepted by is_empty_cell_text is written as a single space.
      if (is_empty_cell_text(value)) {
        out.append(u' ');
      } else if (needs_quotes(value) || (out.isEmpty() && value.startsWith(QChar(0xFEFF)))) {
        // A U+FEFF that starts the file would be read as a byte-order mark
        // and dropped: a first value starting with one is quoted.
        out.append(u'"');
        for (const QChar ch : value) {
          // Each inner quote is doubled: a"b is written as "a""b".
          if (ch == u'"') out.append(u'"');
          out.append(ch);
        }
        out.append(u'"');
      } else {
        out.append(value);
      }
    }
    out.append(QLatin1String("\r\n"));
  }
  return encode_utf8_strict(out);
}

void write_csv(const QString& path, const TextRows& rows) {
  const QByteArray bytes = format_csv(rows);
  AtomicFile file(path);
  file.write(bytes);
  file.verifyContent(bytes);
  file.commit();
}

}  // namespace trelvo::io
