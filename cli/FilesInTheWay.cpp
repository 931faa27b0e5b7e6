/*
 * Gathers refusals as they are found and later throws them as one failure, sorted by file name and
 * closed by a summary line where one is due.
 */
#include "cli/FilesInTheWay.h"

#include <algorithm>

#include "cli/CommandFailure.h"

namespace zunk::cli {

void FilesInTheWay::Add(FormatError refusal, bool countedEvenAlone)
{
    // The flag is read only when a single refusal was added, so the first one's value is enough.
    if (m_refusals.empty())
        m_countedEvenAlone = countedEvenAlone;
    m_refusals.push_back(std::move(refusal));
}

void FilesInTheWay::ThrowIfAny() const
{
    if (m_refusals.empty())
        return;
    // As the folder lists them, whichever look found them.
    std::vector<const FormatError*> sorted;
    for (const FormatError& refusal : m_refusals)
        sorted.push_back(&refusal);
    // Stable, so refusals of the same file stay in the order they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FormatError* a, const FormatError* b) { return a->File() < b->File(); });
    const std::size_t count = sorted.size();
    const std::size_t listed = std::min(count, kListed);
    CommandFailure failure(*sorted.front());
    for (std::size_t i = 1; i < listed; ++i)
        failure.Add(*sorted[i]);
    // With 103 refusals, 100 are listed and this line says 3 more, 103 in all.
    if (count > listed)
        failure.Add(FormatError(
            QString(), QStringLiteral("%1 more files are in the way, not listed (%2 in all); nothing was written")
                           .arg(count - listed)
                           .arg(count)));
    else if (count > 1)
        failure.Add(FormatError(QString(), QStringLiteral("%1 files are in the way; nothing was written").arg(count)));
    else if (m_countedEvenAlone)
        failure.Add(FormatError(QString(), QStringLiteral("nothing was written")));
    throw failure;
}

} // namespace zunk::cli
