#pragma once

#include <QString>

// Whether path, as the file dialog hands it over, names one file by its exact bytes. Qt holds
// names as text, and a name that is not valid UTF-8 is decoded lossily: "bad\xff.nes" shows as
// "bad\uFFFD.nes", which encodes back to the bytes of another name, a file that may exist too.
// True only when every part of the path encodes back to the bytes of an existing entry and no
// other entry beside it decodes to the same text.
bool NamesExactlyOneFile(const QString& path);
