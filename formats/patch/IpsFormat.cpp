#include "formats/patch/IpsFormat.h"

#include "formats/Plural.h"
#include "formats/patch/IpsPatch.h"
#include "formats/patch/IpsWriter.h"

namespace zunk {

namespace {

class ParsedIps : public ParsedPatch {
public:
    explicit ParsedIps(IpsPatch ips) : m_ips(std::move(ips)) {}

    std::vector<std::uint8_t> Apply(std::span<const std::uint8_t> source) const override { return m_ips.Apply(source); }

    void ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const override
    {
        m_ips.ForEachWrittenRange(visit);
    }

    QString Describe() const override
    {
        // RecordCount includes the runs: two plain records and one run read as "records: 3 (1 of
        // them runs of one value)".
        QString text = QStringLiteral("records: %1 (%2 of them runs of one value)\n")
                           .arg(m_ips.RecordCount())
                           .arg(m_ips.RunCount());
        text += QStringLiteral("reaches: %1\n").arg(Plural(m_ips.ReachedSize(), "byte", "bytes"));
        // Asks whether a size is present, not whether it is non-zero, so a cut to 0 bytes is still
        // reported.
        if (m_ips.TruncatedSize())
            text += QStringLiteral("cuts the file to: %1\n").arg(Plural(*m_ips.TruncatedSize(), "byte", "bytes"));
        text += QStringLiteral("checksums: none (IPS has none)\n");
        return text;
    }

private:
    IpsPatch m_ips;
};

} // namespace

std::unique_ptr<ParsedPatch> IpsFormat::Parse(std::span<const std::uint8_t> patch) const
{
    return std::make_unique<ParsedIps>(IpsPatch::Parse(patch));
}

std::vector<std::uint8_t> IpsFormat::Create(std::span<const std::uint8_t> source,
                                            std::span<const std::uint8_t> target) const
{
    return IpsWriter::Create(source, target);
}

} // namespace zunk
