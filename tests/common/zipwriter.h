#pragma once
// Builds small zip archives in memory for reader tests and fuzz targets.
#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zlib.h>

namespace trelvo::test {

struct ZipMember {
  QByteArray name;
  QByteArray data;
  bool deflated = false;  // raw deflate (method 8), else stored (method 0)
};

// A stretch of a member's content: `piece` `count` times over.
struct Run {
  QByteArray piece;
  std::int64_t count = 1;
};

// A member already deflated: its compressed body, the CRC-32 and the size
// of what it inflates to.
struct PackedMember {
  QByteArray name;
  QByteArray body;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
};

namespace zipdetail {

inline void put16(QByteArray& out, unsigned v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

inline void put32(QByteArray& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

inline QByteArray raw_deflate(const QByteArray& data, int level = Z_DEFAULT_COMPRESSION) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size()))), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) std::abort();
  out.truncate(static_cast<qsizetype>(zs.total_out));
  deflateEnd(&zs);
  return out;
}

}  // namespace zipdetail

// A member whose content is the pieces `next` gives until it gives an empty
// one, deflated as they come (a member too large to stand whole in memory).
// Its inflated size must stay below 4 GiB.
template <typename Next>
PackedMember deflated_pieces(const QByteArray& name, Next&& next) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  PackedMember m{name, {}, static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0)), 0};
  QByteArray out(1 << 16, '\0');
  const auto pump = [&](const QByteArray& in, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = static_cast<uInt>(in.size());
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = static_cast<uInt>(out.size());
      deflate(&zs, flush);
      m.body.append(out.constData(), out.size() - static_cast<qsizetype>(zs.avail_out));
    } while (zs.avail_out == 0 || zs.avail_in != 0);
  };
  for (QByteArray in = next(); !in.isEmpty(); in = next()) {
    m.crc = static_cast<std::uint32_t>(
        crc32(m.crc, reinterpret_cast<const Bytef*>(in.constData()), static_cast<uInt>(in.size())));
    m.size += static_cast<std::uint32_t>(in.size());
    pump(in, Z_NO_FLUSH);
  }
  pump(QByteArray(), Z_FINISH);
  deflateEnd(&zs);
  return m;
}

// A member whose content is `runs` one after the other, deflated (zlib's
// default level) as it is made, so that a member of hundreds of megabytes
// never stands whole in memory. Its inflated size must stay below 4 GiB.
inline PackedMember deflated_runs(const QByteArray& name, const std::vector<Run>& runs) {
  // Repeated pieces go in blocks of about a mebibyte.
  std::size_t run = 0;
  std::int64_t left = 0, per_block = 1;
  QByteArray block;
  return deflated_pieces(name, [&]() -> QByteArray {
    while (left <= 0) {
      if (run == runs.size()) return {};
      const Run& r = runs[run++];
      if (r.piece.isEmpty()) continue;
      per_block = std::max<std::int64_t>(1, (1 << 20) / std::max<qsizetype>(1, r.piece.size()));
      block = r.piece.repeated(static_cast<qsizetype>(std::min(per_block, r.count)));
      left = r.count;
    }
    const std::int64_t n = std::min(per_block, left);
    left -= per_block;
    return n == per_block ? block : runs[run - 1].piece.repeated(static_cast<qsizetype>(n));
  });
}

// A zip archive of the members in order, with a central directory; CRCs and
// sizes are right. `packed` members (deflated already) follow the others.
inline QByteArray zip_archive(const std::vector<ZipMember>& members,
                              const std::vector<PackedMember>& packed_members = {}) {
  using zipdetail::put16;
  using zipdetail::put32;
  std::vector<PackedMember> all;
  std::vector<bool> deflated;
  for (const ZipMember& m : members) {
    const auto crc = static_cast<std::uint32_t>(crc32(
        crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(m.data.constData()), static_cast<uInt>(m.data.size())));
    all.push_back({m.name, m.deflated ? zipdetail::raw_deflate(m.data) : m.data, crc,
                   static_cast<std::uint32_t>(m.data.size())});
    deflated.push_back(m.deflated);
  }
  for (const PackedMember& m : packed_members) {
    all.push_back(m);
    deflated.push_back(true);
  }
  QByteArray out, directory;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const PackedMember& m = all[i];
    const QByteArray& body = m.body;
    const std::uint32_t crc = m.crc;
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto packed = static_cast<std::uint32_t>(body.size());
    const std::uint32_t size = m.size;
    const unsigned method = deflated[i] ? 8 : 0;
    const auto name_size = static_cast<unsigned>(m.name.size());
    put32(out, 0x04034b50);
    put16(out, 20), put16(out, 0), put16(out, method), put16(out, 0), put16(out, 0);
    put32(out, crc), put32(out, packed), put32(out, size);
    put16(out, name_size), put16(out, 0);
    out += m.name + body;
    put32(directory, 0x02014b50);
    put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, method);
    put16(directory, 0), put16(directory, 0);
    put32(directory, crc), put32(directory, packed), put32(directory, size);
    put16(directory, name_size), put16(directory, 0), put16(directory, 0);
    put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
    directory += m.name;
  }
  const auto directory_at = static_cast<std::uint32_t>(out.size());
  const auto count = static_cast<unsigned>(all.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0), put16(out, 0), put16(out, count), put16(out, count);
  put32(out, static_cast<std::uint32_t>(directory.size())), put32(out, directory_at), put16(out, 0);
  return out;
}

}  // namespace trelvo::test
