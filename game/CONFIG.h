// The game's two text files: the settings file "tublo.ini" (key/value lines read into the
// config record) and the level file "levels.dat" (levels counted, one loaded into dungeon1,
// monsters and pickups). Both are read once per request from the working directory, never
// written; whatever a file holds, reading it never reaches outside the game's tables.
#pragma once

// ---- Settings -----------------------------------------------------------------------------
struct config_info {
    bool usemidi;   // background music from TUBLO.MID through the sequencer
    bool usewav;    // background music from tublo.wav in sound slot 3
    bool usecd;     // background music from CD track cdtrack
    bool useds;     // start DirectSound and the sound effects
    bool usetimer;  // pace game ticks with the frame timer
    int cdtrack;    // CD track to play
    int mspf;       // target milliseconds per game tick, 1 to 1000
    int bpp;        // display depth: 8, 16, 24 or 32
};
extern config_info config;  // zero until Load_Config has read the file

// One key of a settings table: the key in lower case and the value text read for it (a copy
// owned by the table, or NULL while no line gave one). A table ends with a NULL name.
struct CfgStrings {
    const char* name;
    char* data;
};
extern CfgStrings CfgData[];  // the game's eight keys

// Reads Filename's key/value lines into CfgInfo. 0 read to the end, 1 cannot open, 2 no memory.
// Called by Load_Config (and by anyone with a table of their own).
int CfgRead(const char* Filename, CfgStrings* CfgInfo);
// Reads "tublo.ini" into config. Called once by DO_Init at start-up, before the display is
// set up; false (file missing, or no memory for a value) leaves config untouched.
bool Load_Config();
// Value conversions used by Load_Config: a switch is only "true"/"True"/"TRUE"; a number is
// a leading decimal integer (0 when there is none). Both accept NULL as an empty text.
bool GetBool(const char* str);
int GetInt(const char* str);

// ---- Levels -------------------------------------------------------------------------------
// Number of '!' bytes in "levels.dat" (headers, and any in comments or blocks) less one (the last level's
// number); 0 when the file cannot be opened. Called once by DO_Init into NumLevels.
int GetNumberofLevels();
// Finds the first header naming `level` (0 to 9) and loads that level into dungeon1,
// monsters and pickups, taking free records only. Called by DO_Init (level 0) and GameInit
// (player.currentlevel) after the tables were cleared. False: no file, a level outside 0-9,
// no such header, a file ending before the header's line feed, or a read error. A file that
// ends inside the blocks still loads (true).
bool Load_Level(int level);
// The three blocks after a header line, read from the file Load_Level has open.
bool Load_Level_Data();
