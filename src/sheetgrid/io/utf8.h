#pragma once
// Strict UTF-8 decoding and encoding with the error texts of Python's codec.
#include <QByteArray>
#include <QString>
#include <string_view>

namespace trelvo::io {

// Decodes `bytes` as UTF-8. Overlong forms, surrogates, code points above
// U+10FFFF and truncated sequences are refused (never replaced): throws IoError
// "'utf-8' codec can't decode byte 0xff in position 3: invalid start byte"
// (positions are byte offsets from the start of `bytes`).
QString decode_utf8_strict(const QByteArray& bytes);

// Decodes UTF-8 keeping every character: a U+FEFF at the start is a character
// of the text like any other (QString::fromUtf8 takes it for a byte-order
// mark and drops it). Invalid bytes give U+FFFD, as QString::fromUtf8 gives
// them. Every text, name and value read from a file is decoded with it.
QString decode_utf8(std::string_view bytes);

// Encodes `text` as UTF-8. An unpaired surrogate is refused: throws IoError
// "'utf-8' codec can't encode character '\ud800' in position 4: surrogates not allowed".
QByteArray encode_utf8_strict(const QString& text);

}  // namespace trelvo::io
