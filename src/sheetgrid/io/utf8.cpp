/*
 * Converts UTF-8 strictly, with error messages worded like Python's 'utf-8' codec.
 * decode_utf8_strict scans the bytes with utf8::decode and throws at the first fault. Only then
 * does it decode with decode_utf8, which keeps leading byte-order marks as U+FEFF characters.
 * encode_utf8_strict throws on an unpaired surrogate before encoding.
 */
#include "sheetgrid/io/utf8.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "fitcore/utf8.h"

#include "sheetgrid/io/table.h"

namespace trelvo::io {
namespace {

[[noreturn]] void decode_error(const QByteArray& bytes, qsizetype start, qsizetype end, const char* reason) {
  char buf[160];
  // A fault of one byte names that byte; a longer one names an inclusive range, so a fault at 5
  // with end 7 reads "position 5-6".
  if (end - start <= 1) {
    std::snprintf(buf, sizeof buf, "'utf-8' codec can't decode byte 0x%02x in position %lld: %s",
                  static_cast<unsigned char>(bytes[start]), static_cast<long long>(start), reason);
  } else {
    std::snprintf(buf, sizeof buf, "'utf-8' codec can't decode bytes in position %lld-%lld: %s",
                  static_cast<long long>(start), static_cast<long long>(end - 1), reason);
  }
  throw IoError(std::string(buf));
}

}  // namespace

QString decode_utf8_strict(const QByteArray& bytes) {
  const std::string_view s(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  std::size_t i = 0;
  while (i < s.size()) {
    // ASCII bytes are always valid, so they skip the decoder.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const utf8::Decoded d = utf8::decode(s, i);
    const qsizetype start = static_cast<qsizetype>(i), end = static_cast<qsizetype>(i + d.length);
    switch (d.fault) {
      case utf8::Fault::None: break;
      case utf8::Fault::InvalidStart: decode_error(bytes, start, end, "invalid start byte");
      case utf8::Fault::UnexpectedEnd: decode_error(bytes, start, end, "unexpected end of data");
      case utf8::Fault::InvalidContinuation: decode_error(bytes, start, end, "invalid continuation byte");
    }
    i += d.length;
  }
  // Decoded with any byte-order mark kept: the caller decides what a mark means.
  return decode_utf8(s);
}

QString decode_utf8(std::string_view bytes) {
  // The marks at the start are set down as characters, and the rest, which
  // starts with none, is left to QString::fromUtf8 (the fastest decoder).
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // Counts consecutive leading marks: two marks followed by "x" give at = 6 and a result of two
  // U+FEFF then "x".
  std::size_t at = 0;
  while (bytes.size() - at >= kMark.size() && bytes.compare(at, kMark.size(), kMark) == 0) at += kMark.size();
  const auto rest = [&] { return QString::fromUtf8(bytes.data() + at, static_cast<qsizetype>(bytes.size() - at)); };
  if (at == 0) return rest();
  QString out(static_cast<qsizetype>(at / kMark.size()), QChar(0xFEFF));
  out += rest();
  return out;
}

QByteArray encode_utf8_strict(const QString& text) {
  const qsizetype n = text.size();
  qsizetype cp = 0;  // position in code points, as Python counts
  // cp advances once per pair: for "a", then a pair, then a lone high surrogate, the error reports
  // position 2.
  for (qsizetype i = 0; i < n; ++i, ++cp) {
    const QChar ch = text[i];
    if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (ch.isSurrogate()) {
      char buf[128];
      std::snprintf(buf, sizeof buf,
                    "'utf-8' codec can't encode character '\\u%04x' in position %lld: surrogates not allowed",
                    ch.unicode(), static_cast<long long>(cp));
      throw IoError(std::string(buf));
    }
  }
  return text.toUtf8();
}

}  // namespace trelvo::io
