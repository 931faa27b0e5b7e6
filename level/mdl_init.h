#pragma once

// Fills LevelOffsets for levels 1..112, before anything reads it. Every call writes the same
// values, so each user calls it itself (the main window whenever one is built) and a second call
// changes nothing.
void InitLevelOffsets();
