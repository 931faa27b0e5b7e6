#include "formats/picture/PngFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zlib.h>

#include "formats/FormatError.h"
#include "formats/picture/LevelPicture.h"
#include "formats/picture/PalettePng.h"

namespace zunk {

namespace {

// The RGB writer makes the bytes ZUNK's pictures have always had, so an export compares equal to
// one made before and a picture under version control does not change for nothing: the choices
// of the general PNG writer these files first came from, each fixed here. A density of 100 dots
// per inch; each row's filter the one of None, Sub, Up, Average and Paeth whose bytes, taken as
// signed, sum smallest (the first on a tie); deflate at its default level with the filtered
// strategy, its window made smaller while the data fits half of it; IDAT chunks of 8 KiB.
constexpr std::uint32_t kDotsPerMetre = 3937;
constexpr std::size_t kIdatBytes = 8192;

void AppendBigEndian(QByteArray& bytes, std::uint32_t value)
{
    const char b[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
    bytes.append(b, 4);
}

void AppendChunk(QByteArray& bytes, const char* type, const char* data, std::size_t size)
{
    AppendBigEndian(bytes, static_cast<std::uint32_t>(size));
    const qsizetype typeAt = bytes.size();
    bytes.append(type, 4);
    bytes.append(data, static_cast<qsizetype>(size));
    const auto* start = reinterpret_cast<const Bytef*>(bytes.constData() + typeAt);
    AppendBigEndian(bytes, static_cast<std::uint32_t>(crc32(0, start, static_cast<uInt>(bytes.size() - typeAt))));
}

std::size_t Magnitude(std::uint8_t v)
{
    return v < 128 ? v : 256u - v;
}

// Row `row` (after its filter byte) filtered by `type` into `to` (filter byte first), against the
// row above, `prior` (zeros above the first); returns the sum of the filtered bytes.
std::size_t Filter(int type, const std::uint8_t* row, const std::uint8_t* prior, std::size_t size, std::size_t bpp,
                   std::uint8_t* to)
{
    to[0] = static_cast<std::uint8_t>(type);
    std::uint8_t* out = to + 1;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const int x = row[i];
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = prior[i];
        const int c = i >= bpp ? prior[i - bpp] : 0;
        int predicted = 0;
        switch (type) {
        case 1:
            predicted = a;
            break;
        case 2:
            predicted = b;
            break;
        case 3:
            predicted = (a + b) / 2;
            break;
        case 4: {
            const int pa = std::abs(b - c);
            const int pb = std::abs(a - c);
            const int pc = std::abs(a + b - 2 * c);
            predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            break;
        }
        default:
            break;
        }
        out[i] = static_cast<std::uint8_t>(x - predicted);
        sum += Magnitude(out[i]);
    }
    return sum;
}

// A few-colour picture's palette indices, for PalettePng; Fits() false past 256 colours.
class PixelRows final : public PaletteRows {
public:
    explicit PixelRows(const Pixels& image) : m_image(image)
    {
        for (int y = 0; y < image.Height() && m_fits; ++y) {
            const Rgb* line = image.Row(y);
            for (int x = 0; x < image.Width() && m_fits; ++x) {
                const Rgb colour = line[x] | 0xFF000000u;
                if (!m_palette.contains(colour)) {
                    m_fits = m_palette.size() < 256;
                    m_palette.push_back(colour);
                }
            }
        }
    }

    bool Fits() const { return m_fits; }
    int Width() const override { return m_image.Width(); }
    int Height() const override { return m_image.Height(); }
    const QList<Rgb>& Palette() const override { return m_palette; }
    void Row(int y, std::uint8_t* indices) const override
    {
        const Rgb* line = m_image.Row(y);
        for (int x = 0; x < m_image.Width(); ++x)
            indices[x] = static_cast<std::uint8_t>(m_palette.indexOf(line[x] | 0xFF000000u));
    }

private:
    const Pixels& m_image;
    QList<Rgb> m_palette;
    bool m_fits = true;
};

} // namespace

QByteArray PngFormat::Encode(const Pixels& image)
{
    if (image.IsNull())
        throw FormatError(QString(), QStringLiteral("the picture is empty"));
    const auto width = static_cast<std::size_t>(image.Width());
    const auto height = static_cast<std::size_t>(image.Height());
    constexpr std::size_t kBpp = 3;
    const std::size_t rowBytes = width * kBpp;
    const std::size_t dataSize = (rowBytes + 1) * height;

    int windowBits = 15;
    if (dataSize <= 16384) {
        std::size_t half = std::size_t{1} << (windowBits - 1);
        while (dataSize + 262 <= half) {
            half >>= 1;
            --windowBits;
        }
    }
    windowBits = std::max(windowBits, 9);
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_FILTERED) != Z_OK)
        throw FormatError(QString(), QStringLiteral("zlib failed"));
    std::vector<std::uint8_t> deflated(deflateBound(&stream, static_cast<uLong>(dataSize)));
    stream.next_out = deflated.data();
    stream.avail_out = static_cast<uInt>(deflated.size());

    std::vector<std::uint8_t> row(rowBytes);
    std::vector<std::uint8_t> prior(rowBytes, 0);
    std::vector<std::uint8_t> best(rowBytes + 1);
    std::vector<std::uint8_t> trial(rowBytes + 1);
    bool ok = true;
    for (std::size_t y = 0; y < height && ok; ++y) {
        const Rgb* line = image.Row(static_cast<int>(y));
        for (std::size_t x = 0; x < width; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(RedOf(line[x]));
            row[x * 3 + 1] = static_cast<std::uint8_t>(GreenOf(line[x]));
            row[x * 3 + 2] = static_cast<std::uint8_t>(BlueOf(line[x]));
        }
        std::size_t least = Filter(0, row.data(), prior.data(), rowBytes, kBpp, best.data());
        for (int type = 1; type <= 4; ++type) {
            const std::size_t sum = Filter(type, row.data(), prior.data(), rowBytes, kBpp, trial.data());
            if (sum < least) {
                least = sum;
                best.swap(trial);
            }
        }
        stream.next_in = best.data();
        stream.avail_in = static_cast<uInt>(best.size());
        ok = deflate(&stream, Z_NO_FLUSH) == Z_OK && stream.avail_in == 0;
        prior.swap(row);
    }
    ok = ok && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    const std::size_t deflatedSize = stream.total_out;
    deflateEnd(&stream);
    if (!ok)
        throw FormatError(QString(), QStringLiteral("zlib failed"));

    // A small picture's stream claims the smallest window that covers its data, which may be
    // smaller than the one deflate was given (at least 512 bytes).
    if (dataSize <= 16384 && deflatedSize >= 2 && (deflated[0] & 0x0F) == 8 && (deflated[0] >> 4) <= 7) {
        unsigned info = deflated[0] >> 4;
        std::size_t half = std::size_t{1} << (info + 7);
        if (dataSize <= half) {
            do {
                half >>= 1;
                --info;
            } while (info > 0 && dataSize <= half);
            deflated[0] = static_cast<std::uint8_t>((deflated[0] & 0x0F) | info << 4);
            unsigned flags = deflated[1] & 0xE0u;
            flags += 0x1F - ((unsigned{deflated[0]} << 8) + flags) % 0x1F;
            deflated[1] = static_cast<std::uint8_t>(flags);
        }
    }

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(8 + 25 + 21 + deflatedSize + (deflatedSize / kIdatBytes + 1) * 12 + 12));
    bytes.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendBigEndian(header, static_cast<std::uint32_t>(width));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    // Bit depth 8, colour type 2 (RGB), deflate, the five filters, no interlacing.
    header.append('\x08');
    header.append('\x02');
    header.append(3, '\0');
    AppendChunk(bytes, "IHDR", header.constData(), static_cast<std::size_t>(header.size()));
    QByteArray density;
    AppendBigEndian(density, kDotsPerMetre);
    AppendBigEndian(density, kDotsPerMetre);
    density.append('\x01'); // the unit is the metre
    AppendChunk(bytes, "pHYs", density.constData(), static_cast<std::size_t>(density.size()));
    for (std::size_t at = 0; at < deflatedSize; at += kIdatBytes)
        AppendChunk(bytes, "IDAT", reinterpret_cast<const char*>(deflated.data() + at),
                    std::min(kIdatBytes, deflatedSize - at));
    AppendChunk(bytes, "IEND", nullptr, 0);
    return bytes;
}

QByteArray PngFormat::EncodeFewColours(const Pixels& image)
{
    const PixelRows rows(image);
    if (!image.IsNull() && rows.Fits())
        return PalettePng::Encode(rows);
    return Encode(image);
}

void PngFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const
{
    QByteArray bytes;
    try {
        bytes = Encode(LevelPicture::Draw(level, options.look));
    } catch (const FormatError& failure) {
        throw FormatError(options.fileName, QStringLiteral("the picture could not be encoded: ") + failure.Message());
    }
    files.push_back({options.fileName, bytes});
}

} // namespace zunk
