/*
 * Stops a command whose standard output or error is also a file it reads or is about to replace.
 * Each check takes stream 2 before 1, passes over a stream that cannot be looked at or is no
 * regular file, and lets CommandInputs::FindAlias decide whether the two are one. A list of paths
 * is first gathered into CommandInputs and then goes the same way as files already identified.
 */
#include "files/StreamAliases.h"

#include "files/FileFailure.h"

namespace zunk {

void RefuseStandardStreamsAmong(const CommandInputs& files)
{
    // Standard error first: when it is one of the files, not even the refusal can be said.
    for (const int stream : {2, 1}) {
        const std::optional<FileLook> look = LookAtStandardStream(stream);
        if (!look || !look->regular)
            continue;
        FilePlace place;
        place.stream = stream;
        const CommandInputs::Match match = files.FindAlias(*look, place);
        if (!match)
            continue;
        if (stream == 2)
            throw StandardErrorIsAFile();
        throw FileFailure(QStringLiteral("standard output"),
                          QStringLiteral("is %1, which this command reads; nothing was written (send the output "
                                         "to another file)")
                              .arg(match.input->shownName));
    }
}

void RefuseStandardStreamAt(const FileLook& look, const FilePlace& place, const QString& shown)
{
    for (const int stream : {2, 1}) {
        const std::optional<FileLook> streamLook = LookAtStandardStream(stream);
        if (!streamLook || !streamLook->regular)
            continue;
        // The roles are turned round here: the stream is the only entry, and the file to be
        // replaced is searched for in it. A new set for each stream keeps a match on 1 apart from
        // one on 2.
        CommandInputs streams;
        FilePlace streamPlace;
        streamPlace.stream = stream;
        streams.Add(streamLook->identity, QString(), streamPlace);
        if (!streams.FindAlias(look, place))
            continue;
        if (stream == 2)
            throw StandardErrorIsAFile();
        throw FileFailure(shown, QStringLiteral("is this command's standard output; nothing was written (write "
                                                "to another file)"));
    }
}

void RefuseStandardStreamsAmong(const QStringList& paths)
{
    CommandInputs files;
    for (const QString& path : paths)
        if (path != QLatin1String("-") && !path.isEmpty())
            files.AddPath(path, path);
    RefuseStandardStreamsAmong(files);
}

} // namespace zunk
