#include "formats/picture/PalettePng.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <QThread>

#include <zlib.h>

#include "formats/FormatError.h"

// The file is put together here because neither libpng nor Qt's writer can deflate one picture on
// several threads: both run a single zlib stream over every row. zlib still does the deflating
// and the checksums; what is written by hand is only the chunk framing and the joining of bands.

namespace zunk {

namespace {

// Raw (filtered) bytes a band holds at most, unless one row is longer. Small enough that the
// atlas of every level makes a few dozen bands to share out, large enough that the 32 KiB
// window each band starts without costs little: measured, under 0.3% of the file.
constexpr std::size_t kBandBytes = 256 * 1024;
// A PNG chunk's length field.
constexpr std::size_t kMaxChunk = 0x7FFFFFFF;

enum : std::uint8_t { kFilterNone = 0, kFilterUp = 2 };

int DepthFor(qsizetype colours)
{
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// Indices to bytes of the given depth, the leftmost pixel in the high bits; the last byte's
// unused low bits stay zero.
void Pack(const std::uint8_t* indices, int width, int depth, std::uint8_t* out)
{
    if (depth == 8) {
        std::memcpy(out, indices, static_cast<std::size_t>(width));
        return;
    }
    if (depth == 4) {
        const int pairs = width / 2;
        for (int i = 0; i < pairs; ++i)
            out[i] = static_cast<std::uint8_t>(indices[2 * i] << 4 | indices[2 * i + 1]);
        if (width % 2 != 0)
            out[pairs] = static_cast<std::uint8_t>(indices[width - 1] << 4);
        return;
    }
    const int perByte = 8 / depth;
    const int bytes = (width + perByte - 1) / perByte;
    std::memset(out, 0, static_cast<std::size_t>(bytes));
    for (int x = 0; x < width; ++x)
        out[x / perByte] |= static_cast<std::uint8_t>(indices[x] << (8 - depth * (x % perByte + 1)));
}

// A byte's size taken as signed, 0..128, as the filter choice weighs it.
inline std::uint8_t Magnitude(std::uint8_t byte)
{
    return static_cast<std::uint8_t>(byte < 128 ? byte : 256 - byte);
}

// Bytes whose magnitudes are summed in 16 bits before they join a row's sum: 256 of 128 at most
// still fit, and the narrow sums let the compiler add 8 or 16 bytes at a time.
constexpr std::size_t kSumRun = 256;

struct Band {
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;
    uLong length = 0; // raw bytes, for joining the Adler-32 sums
    bool ok = false;
    QString reason;
};

// Deflates bands of rows, one after the other, on one thread: its zlib stream and buffers are
// made once and used again for every band it takes, as first touching fresh memory costs more
// than the deflating of a band, more still with several threads faulting pages in at once.
class BandDeflater {
public:
    BandDeflater(const PaletteRows& rows, int depth, int level, int memory)
        : m_rows(rows), m_width(rows.Width()), m_depth(depth), m_rowBytes(RowBytes(m_width, depth)),
          m_indices(static_cast<std::size_t>(m_width)), m_previous(m_rowBytes), m_none(m_rowBytes + 1),
          m_up(m_rowBytes + 1)
    {
        m_none[0] = kFilterNone;
        m_up[0] = kFilterUp;
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, memory, Z_DEFAULT_STRATEGY) == Z_OK;
        if (m_ready)
            Reserve(deflateBound(&m_stream, static_cast<uLong>(kBandBytes + m_rowBytes + 1)) + 64, 0);
    }
    ~BandDeflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    BandDeflater(const BandDeflater&) = delete;
    BandDeflater& operator=(const BandDeflater&) = delete;

    static std::size_t RowBytes(int width, int depth)
    {
        return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8;
    }

    // Rows first..end-1, the last band finishing the stream and every other ending with a sync
    // flush, which leaves the output on a byte boundary with the stream still open.
    void Write(int first, int end, bool last, Band& band)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK) {
            band.reason = QStringLiteral("zlib could not start: not enough memory");
            return;
        }
        std::fill(m_previous.begin(), m_previous.end(), std::uint8_t{0});
        if (first > 0) {
            m_rows.Row(first - 1, m_indices.data());
            Pack(m_indices.data(), m_width, m_depth, m_previous.data());
        }
        m_stream.next_out = m_out.get();
        m_stream.avail_out = static_cast<uInt>(m_outSize);
        std::uint8_t* const current = m_none.data() + 1;
        // The sums of the row above, while `current` still holds it; none at a band's start.
        bool aboveKnown = false;
        std::uint64_t noneSum = 0;
        std::uint64_t upSum = 0;
        for (int y = first; y < end; ++y) {
            // The usual choice of filter: the one whose bytes, taken as signed, sum smaller. Up
            // wins on a row that repeats the one above, as every enlarged row does: such a row is
            // neither asked for nor packed again, its Up bytes are zeros and its other sum that
            // of the row above.
            // Plain pointers: a byte stored through a member's would make the compiler load
            // every member again, and the loop would not be vectorized.
            const std::uint8_t* const previous = m_previous.data();
            std::uint8_t* const up = m_up.data() + 1;
            if (y > 0 && m_rows.RepeatsRowAbove(y)) {
                if (!aboveKnown) {
                    std::memcpy(current, previous, m_rowBytes);
                    noneSum = 0;
                    for (std::size_t start = 0, n = m_rowBytes; start < n; start += kSumRun) {
                        std::uint16_t none = 0;
                        for (std::size_t i = start, stop = std::min(n, start + kSumRun); i < stop; ++i)
                            none = static_cast<std::uint16_t>(none + Magnitude(current[i]));
                        noneSum += none;
                    }
                }
                if (!aboveKnown || upSum != 0)
                    std::memset(up, 0, m_rowBytes);
                upSum = 0;
            } else {
                m_rows.Row(y, m_indices.data());
                Pack(m_indices.data(), m_width, m_depth, current);
                noneSum = 0;
                upSum = 0;
                for (std::size_t start = 0, n = m_rowBytes; start < n; start += kSumRun) {
                    std::uint16_t none = 0;
                    std::uint16_t upward = 0;
                    for (std::size_t i = start, stop = std::min(n, start + kSumRun); i < stop; ++i) {
                        const auto difference = static_cast<std::uint8_t>(current[i] - previous[i]);
                        up[i] = difference;
                        none = static_cast<std::uint16_t>(none + Magnitude(current[i]));
                        upward = static_cast<std::uint16_t>(upward + Magnitude(difference));
                    }
                    noneSum += none;
                    upSum += upward;
                }
            }
            aboveKnown = true;
            const bool useUp = y > 0 && upSum < noneSum;
            const std::vector<std::uint8_t>& line = useUp ? m_up : m_none;
            if (useUp && upSum == 0) {
                // A repeated row: its sum is the filter byte's and that of zeros, found without
                // reading them.
                band.adler = adler32(band.adler, line.data(), 1);
                band.adler = adler32_combine(band.adler, m_zerosAdler, static_cast<z_off_t>(m_rowBytes));
            } else {
                band.adler = adler32(band.adler, line.data(), static_cast<uInt>(line.size()));
            }
            band.length += static_cast<uLong>(line.size());
            if (!Feed(line.data(), line.size(), Z_NO_FLUSH)) {
                band.reason = QStringLiteral("zlib failed");
                return;
            }
            if (upSum != 0)
                std::memcpy(m_previous.data(), current, m_rowBytes);
        }
        if (!Feed(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH)) {
            band.reason = QStringLiteral("zlib failed");
            return;
        }
        band.deflated.assign(m_out.get(), m_stream.next_out);
        band.ok = true;
    }

private:
    bool Feed(const std::uint8_t* data, std::size_t size, int flush)
    {
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (m_stream.avail_out == 0) {
                // Past zlib's bound only when one row is longer than a band: room for more.
                const auto used = static_cast<std::size_t>(m_stream.next_out - m_out.get());
                Reserve(m_outSize * 2, used);
                m_stream.next_out = m_out.get() + used;
                m_stream.avail_out = static_cast<uInt>(m_outSize - used);
            }
            const int status = deflate(&m_stream, flush);
            if (status == Z_STREAM_ERROR)
                return false;
            // Done once the input is taken and, for a flush, zlib left room to spare.
            if (m_stream.avail_in == 0 && m_stream.avail_out != 0 && (flush != Z_FINISH || status == Z_STREAM_END))
                return true;
        }
    }

    // Room for the output, keeping the bytes written so far. Left uninitialized, so that only the
    // pages zlib writes are ever touched.
    void Reserve(std::size_t size, std::size_t keep)
    {
        std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[size]);
        if (keep > 0)
            std::memcpy(room.get(), m_out.get(), keep);
        m_out = std::move(room);
        m_outSize = size;
    }

    const PaletteRows& m_rows;
    int m_width;
    int m_depth;
    std::size_t m_rowBytes;
    std::vector<std::uint8_t> m_indices;
    std::vector<std::uint8_t> m_previous;
    // Each filtered line: the filter byte, then the row's bytes as that filter gives them. The
    // row is packed straight into the unfiltered one.
    std::vector<std::uint8_t> m_none;
    std::vector<std::uint8_t> m_up;
    std::unique_ptr<std::uint8_t[]> m_out;
    std::size_t m_outSize = 0;
    // Adler-32 of a row's worth of zero bytes.
    uLong m_zerosAdler = static_cast<uLong>(m_rowBytes % 65521) << 16 | 1;
    z_stream m_stream{};
    bool m_ready = false;
};

void AppendBigEndian(QByteArray& bytes, std::uint32_t value)
{
    const char b[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
    bytes.append(b, 4);
}

// One chunk whose data is the parts given, one after the other.
void AppendChunk(QByteArray& bytes, const char* type, std::initializer_list<QByteArrayView> parts)
{
    std::size_t length = 0;
    for (const QByteArrayView& part : parts)
        length += static_cast<std::size_t>(part.size());
    AppendBigEndian(bytes, static_cast<std::uint32_t>(length));
    const qsizetype typeAt = bytes.size();
    bytes.append(type, 4);
    for (const QByteArrayView& part : parts)
        bytes.append(part);
    const auto* start = reinterpret_cast<const Bytef*>(bytes.constData() + typeAt);
    AppendBigEndian(bytes, static_cast<std::uint32_t>(crc32(0, start, static_cast<uInt>(bytes.size() - typeAt))));
}

QByteArrayView View(const std::vector<std::uint8_t>& data)
{
    return QByteArrayView(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

// The two bytes before a zlib stream: 32 KiB window, and the level as zlib itself marks it.
QByteArray ZlibHeader(int level)
{
    const int marked = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    int header = (0x78 << 8) | (marked << 6);
    header += 31 - header % 31;
    return QByteArray(1, static_cast<char>(header >> 8)) + QByteArray(1, static_cast<char>(header & 0xFF));
}

} // namespace

QByteArray PalettePng::Encode(const PaletteRows& rows, const Options& options)
{
    const int width = rows.Width();
    const int height = rows.Height();
    const QList<Rgb>& palette = rows.Palette();
    if (width <= 0 || height <= 0)
        throw FormatError(QString(), QStringLiteral("the picture is empty"));
    if (palette.isEmpty() || palette.size() > 256)
        throw FormatError(QString(), QStringLiteral("a palette holds 1 to 256 colours, not %1").arg(palette.size()));
    const int level = std::clamp(options.zlibLevel, 0, 9);
    const int memory = std::clamp(options.zlibMemory, 1, MAX_MEM_LEVEL);
    const int depth = DepthFor(palette.size());
    const std::size_t lineBytes = BandDeflater::RowBytes(width, depth) + 1;
    if (lineBytes > kMaxChunk / 2)
        throw FormatError(QString(), QStringLiteral("a row of %1 pixels is too long for PNG").arg(width));
    const int bandRows = static_cast<int>(std::clamp<std::size_t>(kBandBytes / lineBytes, 1, std::size_t(height)));
    const int bandCount = (height + bandRows - 1) / bandRows;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));

    // Each thread takes the next band not yet taken, this one included, so a thread that cannot
    // be started only leaves more bands to the others.
    std::atomic<int> next{0};
    const auto work = [&] {
        try {
            BandDeflater deflater(rows, depth, level, memory);
            for (int b = next++; b < bandCount; b = next++)
                deflater.Write(b * bandRows, std::min(height, (b + 1) * bandRows), b == bandCount - 1,
                               bands[static_cast<std::size_t>(b)]);
        } catch (const std::bad_alloc&) {
            // The band it held is left unwritten, and says so below.
        }
    };
    // Qt counts the processors this process may run on, not all the machine has.
    const int processors = std::max(1, QThread::idealThreadCount());
    const int threads = std::min(bandCount, options.threads > 0 ? options.threads : processors);
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();

    uLong adler = 1;
    std::size_t total = 8 + 25 + 12 + 3 * static_cast<std::size_t>(palette.size()) + 12 + 2 + 4;
    for (const Band& band : bands) {
        if (!band.ok)
            throw FormatError(QString(), band.reason.isEmpty() ? QStringLiteral("not enough memory") : band.reason);
        if (band.deflated.size() > kMaxChunk - 6)
            throw FormatError(QString(), QStringLiteral("a part of the picture is too large for one PNG chunk"));
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
        total += band.deflated.size() + 12;
    }

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(total));
    bytes.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendBigEndian(header, static_cast<std::uint32_t>(width));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    // Bit depth, colour type 3 (palette), deflate, the five filters, no interlacing.
    header.append(static_cast<char>(depth));
    header.append('\3');
    header.append(3, '\0');
    AppendChunk(bytes, "IHDR", {header});
    QByteArray colours;
    for (const Rgb colour : palette) {
        colours.append(static_cast<char>(RedOf(colour)));
        colours.append(static_cast<char>(GreenOf(colour)));
        colours.append(static_cast<char>(BlueOf(colour)));
    }
    AppendChunk(bytes, "PLTE", {colours});
    // One IDAT a band: the stream's header goes before the first, its Adler-32 after the last.
    QByteArray sum;
    AppendBigEndian(sum, static_cast<std::uint32_t>(adler));
    const QByteArray zlibHeader = ZlibHeader(level);
    for (std::size_t b = 0; b < bands.size(); ++b)
        AppendChunk(bytes, "IDAT",
                    {b == 0 ? QByteArrayView(zlibHeader) : QByteArrayView(), View(bands[b].deflated),
                     b + 1 == bands.size() ? QByteArrayView(sum) : QByteArrayView()});
    AppendChunk(bytes, "IEND", {});
    return bytes;
}

} // namespace zunk
