#pragma once

#include <cstdint>

#include "level/Status.h"

// Tells the store where the main window keeps CurLevel; LoadLevel and SaveLevel read it when they run.
void BindCurLevel(const std::int16_t* curLevel);

// Reads level CurLevel from the ROM file into LevelTiles and LevelBytes. Does nothing while
// CurLevel is outside 1..112. On failure the grid is left as it was, and saving is held
// back until a load succeeds.
zunk::Status LoadLevel();

// Packs LevelTiles and writes the 336 bytes of level CurLevel into the ROM file, flushed to the
// disk. Writes nothing while CurLevel is outside 1..112, or when no level has been loaded from
// the file open now, so a grid from an earlier file never lands in another one. After a failed
// load it writes nothing and fails.
zunk::Status SaveLevel();
