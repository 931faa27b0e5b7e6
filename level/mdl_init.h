#pragma once

// Fills the editor's LevelOffsets for levels 1..112 from LevelOffset(), before anything reads it.
// Every call writes the same values, so the main window calls it whenever one is built and a
// second call changes nothing. The tools use LevelOffset() itself.
void InitLevelOffsets();
