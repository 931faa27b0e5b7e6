#include "files/CommandInputs.h"

#include <algorithm>

namespace zunk {

void CommandInputs::AddPath(const QString& path, const QString& shownName)
{
    if (const std::optional<FileLook> look = LookAtPath(path))
        m_inputs.push_back(Input{look->identity, shownName, look, FilePlace{path}});
}

void CommandInputs::Add(FileIdentity identity, const QString& shownName, const FilePlace& place)
{
    std::optional<FileLook> look = place.stream >= 0      ? LookAtStandardStream(place.stream)
                                   : place.path.isEmpty() ? std::nullopt
                                                          : LookAtPath(place.path);
    // The name may have come to hold another file since it was opened: then the look is not its.
    if (look && !(look->identity == identity))
        look.reset();
    m_inputs.push_back(Input{identity, shownName, look, place});
}

const CommandInputs::Input* CommandInputs::Find(const FileIdentity& identity) const
{
    const auto it = std::find_if(m_inputs.begin(), m_inputs.end(),
                                 [&identity](const Input& input) { return input.identity == identity; });
    return it == m_inputs.end() ? nullptr : &*it;
}

CommandInputs::Match CommandInputs::FindAlias(const FileLook& look, const FilePlace& place) const
{
    if (const Input* input = Find(look.identity))
        return {input, false};
    // Rare: the bytes are read only for a regular file of an input's very size and time.
    for (const Input& input : m_inputs)
        if (input.look && LookAlike(*input.look, look) && SameBytes(input.place, *input.look, place, look))
            return {&input, true};
    return {};
}

CommandInputs::Match CommandInputs::FindAlias(const QString& path) const
{
    const std::optional<FileLook> look = LookAtPath(path);
    return look ? FindAlias(*look, FilePlace{path}) : Match{};
}

} // namespace zunk
