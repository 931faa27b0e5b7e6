// PNG encoding of the atlas of all 112 levels (8 columns, 3620 x 5688 pixels with the numbers and
// the gaps), on its own: the floor under zunk-cli's render figure, and the choice of encoding.
// zunk-cli's writer makes the rows as it compresses them, so its candidates include making the
// picture; Qt's writer gets the picture already drawn. This process is pinned to one processor,
// so the writer's bands are deflated one after the other here: its figures are its cost on one
// processor, and the whole-process render row shows it on all of them. Each candidate is timed
// in the same loop as the others (the order turned every round) and its file size recorded;
// every candidate must decode to the very pixels of the atlas.
#include "bench/bench_cli.h"

#include <functional>
#include <vector>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include "bench/CliFixture.h"
#include "formats/FormatError.h"
#include "formats/picture/AtlasRows.h"
#include "formats/picture/LevelAtlas.h"
#include "formats/picture/PalettePng.h"
#include "formats/picture/PngFormat.h"
#include "tests/common/PixelsImage.h"

namespace zunk::bench {

namespace {

constexpr int kAtlasColumns = 8;

// The atlas of the fixture's ROM, all levels in zunk-cli render's default grid: drawn, and as
// the rows zunk-cli's writer makes.
struct Atlas {
    Atlas(const LevelAtlas& layout, const std::vector<Level>& levels)
        : drawn(layout.Draw(levels, TileLook::Plain)), picture(test::ToQImage(drawn)),
          rows(layout, levels, TileLook::Plain)
    {}

    Pixels drawn;
    QImage picture;
    AtlasRows rows;
};

struct Encoding {
    const char* side;
    const char* label;
    std::function<bool(const Atlas&, QByteArray&)> encode;
};

std::vector<Level> FixtureLevels()
{
    const QByteArray rom = CliFixture::Instance().Read("rom.nes");
    std::vector<Level> levels;
    for (int n = 1; n <= kLevelCount && rom.size() >= test::OffsetOf(n) + kPackedLevelSize; ++n) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(rom.constData()) + test::OffsetOf(n);
        levels.push_back(
            Level::FromPacked(n, std::span<const std::uint8_t, kPackedLevelSize>(bytes, kPackedLevelSize)));
    }
    return levels;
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

// An encoder's bytes, false when it refused.
template <typename Encode>
bool Encoded(const Encode& encode, QByteArray& bytes)
{
    try {
        bytes = encode();
        return true;
    } catch (const zunk::FormatError&) {
        return false;
    }
}

// zunk-cli's writer at another zlib level or memory level.
bool WriteRows(const AtlasRows& rows, int level, QByteArray& bytes, int memory = PalettePng::Options{}.zlibMemory)
{
    PalettePng::Options options;
    options.zlibLevel = level;
    options.zlibMemory = memory;
    return Encoded([&] { return PalettePng::Encode(rows, options); }, bytes);
}

const std::vector<Encoding>& Encodings()
{
    using A = const Atlas&;
    using B = QByteArray&;
    static const std::vector<Encoding> encodings = {
        {"zunk", "zunk-cli render's writer (4-bit, zlib level 2, memory level 6)",
         [](A a, B b) { return Encoded([&] { return PalettePng::Encode(a.rows); }, b); }},
        {"rows-z1", "zunk-cli's writer, zlib level 1", [](A a, B b) { return WriteRows(a.rows, 1, b); }},
        {"rows-z3", "zunk-cli's writer, zlib level 3", [](A a, B b) { return WriteRows(a.rows, 3, b); }},
        {"rows-z6", "zunk-cli's writer, zlib level 6", [](A a, B b) { return WriteRows(a.rows, 6, b); }},
        {"rows-m8", "zunk-cli's writer, zlib memory level 8 (zlib's default)",
         [](A a, B b) { return WriteRows(a.rows, 2, b, 8); }},
        {"few-colours", "8-bit palette found in the drawn picture",
         [](A a, B b) { return Encoded([&] { return PngFormat::EncodeFewColours(a.drawn); }, b); }},
        {"rgb32", "RGB32, zlib level 6 (Qt's default)", [](A a, B b) { return Write(a.picture, -1, b); }},
        {"rgb32-z1", "RGB32, zlib level 1", [](A a, B b) { return Write(a.picture, 1, b); }},
        {"indexed-z1", "indexed, zlib level 1", [](A a, B b) { return WriteIndexed(a.picture, 1, b); }},
        {"indexed-z3", "indexed, zlib level 3", [](A a, B b) { return WriteIndexed(a.picture, 3, b); }},
        {"indexed-z6", "indexed, zlib level 6", [](A a, B b) { return WriteIndexed(a.picture, 6, b); }},
        {"indexed-z9", "indexed, zlib level 9", [](A a, B b) { return WriteIndexed(a.picture, 9, b); }},
        {"indexed-z0", "indexed, stored (level 0)", [](A a, B b) { return WriteIndexed(a.picture, 0, b); }},
    };
    return encodings;
}

std::string SizeSide(const char* side)
{
    return std::string(side) + "-bytes";
}

void EncodeAtlas(benchmark::State& state)
{
    const Atlas atlas(LevelAtlas(kLevelCount, kAtlasColumns, 1), FixtureLevels());
    const auto& encodings = Encodings();
    // Each candidate once, untimed: it must give back the atlas's pixels.
    for (const Encoding& encoding : encodings) {
        QByteArray bytes;
        QImage back;
        if (encoding.encode(atlas, bytes))
            back = QImage::fromData(bytes, "png").convertToFormat(QImage::Format_RGB32);
        if (back != atlas.picture) {
            state.SkipWithError((std::string(encoding.label) + " does not give back the atlas").c_str());
            return;
        }
        Samples::Record(kAtlasPngBenchmark, SizeSide(encoding.side), {double(bytes.size())});
        state.counters[SizeSide(encoding.side)] = double(bytes.size());
    }
    // No row here has a target: eight rounds, for the record.
    Rounds rounds(state, kAtlasPngBenchmark, {.minRounds = 8, .maxRounds = 8});
    std::size_t first = 0;
    while (rounds.Next()) {
        for (std::size_t k = 0; k < encodings.size(); ++k) {
            const std::size_t i = (first + k) % encodings.size();
            QByteArray bytes;
            rounds.Add(encodings[i].side, TimeOnce([&] { encodings[i].encode(atlas, bytes); }));
        }
        first = (first + 1) % encodings.size();
    }
}

} // namespace

void RegisterAtlasPngBenchmark(std::vector<Comparison>& rows)
{
    benchmark::RegisterBenchmark(kAtlasPngBenchmark, EncodeAtlas)
        ->UseManualTime()
        ->Iterations(1)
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
