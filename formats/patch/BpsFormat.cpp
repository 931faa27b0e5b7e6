/*
 * Fits BpsPatch and BpsWriter to the general patch interface: parsing does all the checking up
 * front and wraps the result, which then answers from its own data, while creating goes straight
 * to the writer.
 */
#include "formats/patch/BpsFormat.h"

#include "formats/Plural.h"
#include "formats/patch/BpsPatch.h"
#include "formats/patch/BpsWriter.h"

namespace zunk {

namespace {

// Holds the patch by value. BpsPatch keeps its own copy of the patch bytes, so this object stays
// usable after the span given to Parse is gone.
class ParsedBps : public ParsedPatch {
public:
    explicit ParsedBps(BpsPatch bps) : m_bps(std::move(bps)) {}

    std::vector<std::uint8_t> Apply(std::span<const std::uint8_t> source) const override { return m_bps.Apply(source); }

    void ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const override
    {
        m_bps.ForEachWrittenRange(visit);
    }

    QString Describe() const override
    {
        // Indexed by Action's values, so the order of the labels below must follow that enum.
        const auto& counts = m_bps.ActionCounts();
        std::size_t actions = 0;
        for (std::size_t c : counts)
            actions += c;
        QString text = QStringLiteral("actions: %1 (SourceRead %2, TargetRead %3, SourceCopy %4, TargetCopy %5)\n")
                           .arg(actions)
                           .arg(counts[0])
                           .arg(counts[1])
                           .arg(counts[2])
                           .arg(counts[3]);
        text += QStringLiteral("source: %1, CRC32 %2\n")
                    .arg(Plural(m_bps.SourceSize(), "byte", "bytes"), CrcText(m_bps.SourceCrc()));
        text += QStringLiteral("target: %1, CRC32 %2\n")
                    .arg(Plural(m_bps.TargetSize(), "byte", "bytes"), CrcText(m_bps.TargetCrc()));
        // Can say "matches" without a test: BpsPatch::Parse throws when this checksum is wrong, so
        // no object exists for such a patch.
        text += QStringLiteral("patch CRC32: %1 (matches)\n").arg(CrcText(m_bps.PatchCrc()));
        if (!m_bps.Metadata().empty())
            text += QStringLiteral("metadata: %1\n").arg(Plural(m_bps.Metadata().size(), "byte", "bytes"));
        return text;
    }

private:
    BpsPatch m_bps;
};

} // namespace

std::unique_ptr<ParsedPatch> BpsFormat::Parse(std::span<const std::uint8_t> patch) const
{
    // A PatchError from the inner Parse passes through to the caller before anything is allocated
    // here.
    return std::make_unique<ParsedBps>(BpsPatch::Parse(patch));
}

std::vector<std::uint8_t> BpsFormat::Create(std::span<const std::uint8_t> source,
                                            std::span<const std::uint8_t> target) const
{
    return BpsWriter::Create(source, target);
}

} // namespace zunk
