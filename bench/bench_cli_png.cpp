// PNG encoding of the atlas of all 112 levels (8 columns, 3620 x 5688 pixels with the numbers and
// the gaps), on its own: the
// floor under zunk-cli's render figure, and the choice of encoding. Each candidate is timed in
// the same loop as the others (the order turned every round) and its file size recorded; every
// candidate must decode to the very pixels of the atlas.
#include "bench/bench_cli.h"

#include <array>
#include <functional>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include "bench/CliFixture.h"
#include "formats/LevelAtlas.h"
#include "formats/PngFormat.h"

namespace zunk::bench {

namespace {

constexpr int kAtlasColumns = 8;

struct Encoding {
    const char* side;
    const char* label;
    std::function<bool(const QImage&, QByteArray&)> encode;
};

// The atlas of the fixture's ROM, all levels in zunk-cli render's default grid.
QImage DrawAtlas()
{
    const QByteArray rom = CliFixture::Instance().Read("rom.nes");
    std::vector<Level> levels;
    for (int n = 1; n <= kLevelCount && rom.size() >= test::OffsetOf(n) + kPackedLevelSize; ++n) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(rom.constData()) + test::OffsetOf(n);
        levels.push_back(Level::FromPacked(n, std::span<const std::uint8_t, kPackedLevelSize>(bytes, kPackedLevelSize)));
    }
    return LevelAtlas(kLevelCount, kAtlasColumns, 1).Draw(levels, TileLook::Plain);
}

// zlib level 0..9, or -1 for Qt's default (6). Qt's PNG writer takes the level as a percentage.
bool Write(const QImage& image, int level, QByteArray& bytes)
{
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (level >= 0)
        writer.setCompression((level * 100 + 8) / 9);
    return writer.write(image);
}

// Qt's own conversion: exact while the picture has at most 256 colours, as the atlas has.
bool WriteIndexed(const QImage& image, int level, QByteArray& bytes)
{
    return Write(image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither), level, bytes);
}

const std::array<Encoding, 8>& Encodings()
{
    static const std::array<Encoding, 8> encodings = {{
        {"zunk", "zunk-cli render's encoder",
         [](const QImage& image, QByteArray& bytes) {
             QString reason;
             return PngFormat::EncodeFewColours(image, bytes, reason);
         }},
        {"rgb32", "RGB32, zlib level 6 (Qt's default)", [](const QImage& i, QByteArray& b) { return Write(i, -1, b); }},
        {"rgb32-z1", "RGB32, zlib level 1", [](const QImage& i, QByteArray& b) { return Write(i, 1, b); }},
        {"indexed-z1", "indexed, zlib level 1", [](const QImage& i, QByteArray& b) { return WriteIndexed(i, 1, b); }},
        {"indexed-z3", "indexed, zlib level 3", [](const QImage& i, QByteArray& b) { return WriteIndexed(i, 3, b); }},
        {"indexed-z6", "indexed, zlib level 6", [](const QImage& i, QByteArray& b) { return WriteIndexed(i, 6, b); }},
        {"indexed-z9", "indexed, zlib level 9", [](const QImage& i, QByteArray& b) { return WriteIndexed(i, 9, b); }},
        {"indexed-z0", "indexed, stored (level 0)", [](const QImage& i, QByteArray& b) { return WriteIndexed(i, 0, b); }},
    }};
    return encodings;
}

std::string SizeSide(const char* side)
{
    return std::string(side) + "-bytes";
}

void EncodeAtlas(benchmark::State& state)
{
    const QImage atlas = DrawAtlas();
    const auto& encodings = Encodings();
    // Each candidate once, untimed: it must give back the atlas's pixels.
    for (const Encoding& encoding : encodings) {
        QByteArray bytes;
        QImage back;
        if (encoding.encode(atlas, bytes))
            back = QImage::fromData(bytes, "png").convertToFormat(QImage::Format_RGB32);
        if (back != atlas) {
            state.SkipWithError((std::string(encoding.label) + " does not give back the atlas").c_str());
            return;
        }
        Samples::Record(kAtlasPngBenchmark, SizeSide(encoding.side), {double(bytes.size())});
        state.counters[SizeSide(encoding.side)] = double(bytes.size());
    }
    std::vector<std::vector<double>> times(encodings.size());
    std::size_t first = 0;
    for (auto _ : state) {
        double round = 0.0;
        for (std::size_t k = 0; k < encodings.size(); ++k) {
            const std::size_t i = (first + k) % encodings.size();
            QByteArray bytes;
            const double seconds = TimeOnce([&] { encodings[i].encode(atlas, bytes); });
            times[i].push_back(seconds);
            round += seconds;
        }
        first = (first + 1) % encodings.size();
        state.SetIterationTime(round);
    }
    for (std::size_t i = 0; i < encodings.size(); ++i)
        Samples::Record(kAtlasPngBenchmark, encodings[i].side, std::move(times[i]));
}

} // namespace

void RegisterAtlasPngBenchmark(std::vector<Comparison>& rows)
{
    benchmark::RegisterBenchmark(kAtlasPngBenchmark, EncodeAtlas)
        ->UseManualTime()
        ->Iterations(8)
        ->Unit(benchmark::kMillisecond);
    // Every candidate beside Qt's default RGB32 file, in time and in size: the writer should
    // use one that is smaller in both.
    for (const Encoding& encoding : Encodings()) {
        if (std::string_view(encoding.side) == "rgb32")
            continue;
        Comparison time;
        time.figure = std::string("Atlas PNG time, ") + encoding.label;
        time.benchmark = kAtlasPngBenchmark;
        time.side = encoding.side;
        time.floorLabel = "RGB32, zlib level 6 (Qt's default)";
        time.floorSide = "rgb32";
        rows.push_back(time);
        Comparison size = time;
        size.figure = std::string("Atlas PNG size, ") + encoding.label;
        size.side = SizeSide(encoding.side);
        size.floorSide = SizeSide("rgb32");
        size.quantity = Comparison::Quantity::Memory;
        rows.push_back(size);
    }
}

} // namespace zunk::bench
