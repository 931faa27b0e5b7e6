#pragma once

#include <QString>

// Whether path, as the file dialog hands it over, names one file by its exact bytes. Qt holds
// names as text, and a name that is not valid UTF-8 is decoded lossily: "bad\xff.nes" shows as
// "bad\uFFFD.nes", which encodes back to the bytes of another name, a file that may exist too.
// A part of the path that holds U+FFFD must encode back to the bytes of an existing entry with
// no other entry beside it decoding to the same text; every other part is taken as it is,
// without reading its folder (whether it exists is for the open to find out).
bool NamesExactlyOneFile(const QString& path);
