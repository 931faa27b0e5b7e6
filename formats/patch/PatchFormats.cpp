/*
 * Holds the single table of patch formats and answers questions about it: by word or file ending,
 * by leading bytes, or as text for a sentence. Each lookup walks the list PatchFormats() returns,
 * so a format added to MakePatchFormats() is found by all of them. The lookups by word and file
 * name return null when nothing matches, while the one by content throws.
 */
#include "formats/patch/PatchFormats.h"

#include <algorithm>

#include <QFileInfo>
#include <QStringList>

#include "formats/patch/BpsFormat.h"
#include "formats/patch/IpsFormat.h"
#include "formats/patch/PatchError.h"

namespace zunk {

namespace {

std::vector<std::unique_ptr<PatchFormat>> MakePatchFormats()
{
    std::vector<std::unique_ptr<PatchFormat>> formats;
    // One line per format; the order is the order the help names them in.
    formats.push_back(std::make_unique<IpsFormat>());
    formats.push_back(std::make_unique<BpsFormat>());
    return formats;
}

// "a", "a or b", "a, b or c".
QString Listed(const QStringList& items, const QString& conjunction)
{
    // An empty list gives an empty string and a single item stands alone, without the conjunction;
    // last() below needs at least one item.
    if (items.size() < 2)
        return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + conjunction + QLatin1Char(' ')
           + items.last();
}

} // namespace

const std::vector<std::unique_ptr<PatchFormat>>& PatchFormats()
{
    // Built on the first call and kept until the program exits, so the pointers and references the
    // lookups return stay valid.
    static const std::vector<std::unique_ptr<PatchFormat>> formats = MakePatchFormats();
    return formats;
}

const PatchFormat* PatchFormatOfWord(const QString& word)
{
    for (const auto& format : PatchFormats())
        if (word.compare(format->Extension(), Qt::CaseInsensitive) == 0)
            return format.get();
    return nullptr;
}

const PatchFormat* PatchFormatOfName(const QString& fileName)
{
    // suffix() is what follows the last dot: "game.v2.ips" is looked up as "ips".
    return PatchFormatOfWord(QFileInfo(fileName).suffix());
}

const PatchFormat& PatchFormatOf(std::span<const std::uint8_t> patch)
{
    QStringList starts;
    for (const auto& format : PatchFormats()) {
        const std::string_view magic = format->Magic();
        // The size is compared first, so a patch shorter than the magic is never read past its
        // end.
        if (patch.size() >= magic.size() && std::equal(magic.begin(), magic.end(), patch.begin()))
            return *format;
        starts << QStringLiteral("with \"%1\" (%2)")
                      .arg(QLatin1String(magic.data(), qsizetype(magic.size())), format->Name());
    }
    // A match has returned by now, so starts holds one entry for each format.
    const QString which = starts.size() == 2
                              ? QStringLiteral("neither %1 nor %2").arg(starts[0], starts[1])
                              : QStringLiteral("with none of: %1").arg(starts.join(QStringLiteral(", ")));
    throw PatchError("not a patch: it starts " + which.toStdString());
}

QString PatchFormatExtensions(const QString& conjunction, const QString& prefix)
{
    QStringList words;
    for (const auto& format : PatchFormats())
        words << prefix + format->Extension();
    return Listed(words, conjunction);
}

QString PatchFormatNames(const QString& conjunction)
{
    QStringList names;
    for (const auto& format : PatchFormats())
        names << format->Name();
    return Listed(names, conjunction);
}

} // namespace zunk
