#pragma once

// Fills LevelOffsets for levels 1..112; called once at start-up before anything reads it.
void InitLevelOffsets();
