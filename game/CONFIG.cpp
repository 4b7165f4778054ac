// The settings reader (tublo.ini -> config) and the level loader (levels.dat -> dungeon1,
// monsters, pickups). Both files are read in text mode through _open/_read, so CR LF and LF
// lines read alike and a 0x1A byte ends the data. Settings lines longer than 129 characters
// are read in pieces; rows longer than the grid's 100 columns lose the extra codes and objects.
#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "CONFIG.h"
#include "data.h"
#include "tublo.h"

// ---- Settings state ------------------------------------------------------------------------
config_info config;  // the eight settings, zero until Load_Config succeeds

// The game's keys, in the order Load_Config converts them; values are copies owned here.
CfgStrings CfgData[] = {{"directsound", NULL}, {"midimusic", NULL},  {"cdmusic", NULL},
                        {"wavemusic", NULL},   {"cdtrack", NULL},    {"pixeldepth", NULL},
                        {"usetimer", NULL},    {"targetmspf", NULL}, {NULL, NULL}};

// ---- Level reader state (shared by the three level routines) ------------------------------
static int in_file;     // handle of levels.dat while a routine has it open
static char buffer;     // the byte read last
static long read_size;  // 1 a byte came, 0 end of the data, negative a read error

#define CFG_LINE 130  // 129 characters of a line and the terminator

// ---- Settings ------------------------------------------------------------------------------

// White space as the C library's isspace sees it in the "C" locale: 9 to 13 and space.
static bool CfgIsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads the next line of fd into s, as fgets does: at most size - 1 characters, stopping after
// the line feed (which is kept), always terminated. NULL when nothing came (end or error).
static char* CfgGetLine(char* s, int size, int fd) {
    int n = 0;
    while (n < size - 1) {
        char c;
        if (_read(fd, &c, 1) != 1) break;
        s[n++] = c;
        if (c == '\n') break;
    }
    s[n] = '\0';
    return n > 0 ? s : NULL;
}

int CfgRead(const char* Filename, CfgStrings* CfgInfo) {
    char Buffer[CFG_LINE];
    char* WorkPtr;
    char* CfgName;
    char* CfgValue;

    int fd = _open(Filename, _O_RDONLY | _O_TEXT);
    if (fd < 0) return 1;

    while (CfgGetLine(Buffer, CFG_LINE, fd) != NULL) {
        if ((WorkPtr = strchr(Buffer, ';')) != NULL) *WorkPtr = '\0';

        // Trailing white space (the line feed among it) goes; never step before Buffer[0].
        WorkPtr = Buffer + strlen(Buffer);
        while (WorkPtr > Buffer && CfgIsWhite(WorkPtr[-1])) *--WorkPtr = '\0';
        WorkPtr = Buffer;
        while (CfgIsWhite(*WorkPtr)) WorkPtr++;
        if (*WorkPtr == '\0') continue;

        // The key ends at the first space or '='; a tab does not end it.
        CfgName = WorkPtr;
        while (*CfgName == ' ' || *CfgName == '=') CfgName++;
        if (*CfgName == '\0') continue;
        WorkPtr = CfgName;
        while (*WorkPtr != '\0' && *WorkPtr != ' ' && *WorkPtr != '=') WorkPtr++;
        if (*WorkPtr != '\0') *WorkPtr++ = '\0';
        for (char* p = CfgName; *p != '\0'; p++)
            if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');

        // The value: past white space, one '=' and white space again; inner spaces stay.
        CfgValue = WorkPtr;
        while (CfgIsWhite(*CfgValue)) CfgValue++;
        if (*CfgValue == '=') CfgValue++;
        while (CfgIsWhite(*CfgValue)) CfgValue++;

        CfgStrings* entry = CfgInfo;
        while (entry->name != NULL && strcmp(entry->name, CfgName) != 0) entry++;
        if (entry->name == NULL) continue;

        // The last line for a key wins; the copy it replaces is the table's to free.
        char* copy = (char*)malloc(strlen(CfgValue) + 1);
        if (copy == NULL) {
            _close(fd);
            return 2;
        }
        strcpy(copy, CfgValue);
        free(entry->data);
        entry->data = copy;
    }

    _close(fd);
    return 0;
}

bool GetBool(const char* str) {
    if (str == NULL) return false;
    return strcmp(str, "true") == 0 || strcmp(str, "True") == 0 || strcmp(str, "TRUE") == 0;
}

int GetInt(const char* str) {
    if (str == NULL) return 0;
    // atoi's reading, but a number too long for an int stops at the int's limit instead of
    // being undefined.
    long value = strtol(str, NULL, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

bool Load_Config() {
    if (CfgRead("tublo.ini", CfgData) != 0) return false;

    config.useds = GetBool(CfgData[0].data);
    config.usemidi = GetBool(CfgData[1].data);
    config.usecd = GetBool(CfgData[2].data);
    config.usewav = GetBool(CfgData[3].data);
    config.cdtrack = GetInt(CfgData[4].data);

    config.bpp = GetInt(CfgData[5].data);
    if (config.bpp != 8 && config.bpp != 16 && config.bpp != 24 && config.bpp != 32) config.bpp = 8;

    config.usetimer = GetBool(CfgData[6].data);

    // The frame timer divides by this, so it is never left outside 1 to 1000.
    config.mspf = GetInt(CfgData[7].data);
    if (config.mspf < 1 || config.mspf > 1000) config.mspf = 25;

    return true;
}

// ---- Levels --------------------------------------------------------------------------------

static void ReadByte() { read_size = _read(in_file, &buffer, 1); }

int GetNumberofLevels() {
    in_file = _open("levels.dat", _O_RDONLY | _O_TEXT);
    if (in_file < 0) return 0;

    // A read error counts like the end of the file: the levels seen so far, less one.
    int count = 0;
    for (ReadByte(); read_size > 0; ReadByte())
        if (buffer == '!') count++;

    _close(in_file);
    return count - 1;
}

// Reads on until the byte c has been read; false at the end of the file or on a read error.
static bool SkipTo(char c) {
    do {
        ReadByte();
        if (read_size <= 0) return false;
    } while (buffer != c);
    return true;
}

bool Load_Level(int level) {
    // A header names its level with one digit, so 0 to 9 are the levels there can be.
    if (level < 0 || level > 9) return false;

    in_file = _open("levels.dat", _O_RDONLY | _O_TEXT);
    if (in_file < 0) return false;

    // The level-number byte is taken as a one-character number (not a digit: 0) and is
    // never itself the '!' of the next header.
    bool found = false;
    while (!found && SkipTo('!')) {
        ReadByte();
        if (read_size <= 0) break;
        char number[2] = {buffer, '\0'};
        found = atoi(number) == level;
    }
    // The rest of the header line is the level's title.
    if (!found || !SkipTo('\n')) {
        _close(in_file);
        return false;
    }
    return Load_Level_Data();
}

// A tile byte: '0'-'9', 'a', 'b' fill the next column. Codes past the grid's last column are
// dropped and do not widen the level.
static void TileCell(int r, int* c) {
    if ((buffer >= '0' && buffer <= '9') || buffer == 'a' || buffer == 'b') {
        if (*c < LEVEL_COLS) {
            dungeon1[r][*c] = buffer >= 'a' ? buffer - 'a' + 10 : buffer - '0';
            (*c)++;
        }
    }
}

// Monsters and pickups stand on the grid like tiles: a byte for a column past the grid's
// last one places nothing and takes no record (an object there could never be reached, and
// its pixel x would run towards the int's limit), and the column count stops there.
static bool OnGrid(int c) { return c < LEVEL_COLS; }

static void NextColumn(int* c) {
    if (OnGrid(*c)) (*c)++;
}

// A monster byte: '0' an empty column, '1' facing left, '2' facing right. The column counts
// even when no record is free for the monster.
static void MonsterCell(int r, int* c) {
    if ((buffer == '1' || buffer == '2') && OnGrid(*c)) {
        int i = 0;
        while (i < MAX_MONSTERS && monsters[i].active) i++;
        if (i < MAX_MONSTERS) {
            monsters[i].active = true;
            monsters[i].x = TILE_SIZE * *c;
            monsters[i].y = TILE_SIZE * r;
            monsters[i].direction = buffer == '1' ? 0 : 1;
            monsters[i].hp = 4;
            monsters[i].animnum = 0;
            monsters[i].jumpstate = 0;
            monsters[i].jumping = false;
            monsters[i].engaged = false;
        }
        NextColumn(c);
    } else if (buffer == '0') {
        NextColumn(c);
    }
}

// A pickup byte: '0' an empty column, '1' to '8' the types 0 to 7.
static void PickupCell(int r, int* c) {
    if (buffer >= '1' && buffer <= '8' && OnGrid(*c)) {
        int i = 0;
        while (i < MAX_PICKUPS && pickups[i].active) i++;
        if (i < MAX_PICKUPS) {
            pickups[i].active = true;
            pickups[i].x = TILE_SIZE * *c;
            pickups[i].y = TILE_SIZE * r;
            pickups[i].type = buffer - '1';
        }
        NextColumn(c);
    } else if (buffer == '0') {
        NextColumn(c);
    }
}

// One block of 15 rows counted by line feeds; every other byte goes to Cell with the row and
// the column counter. The tile block sets LevelLength at every row's end, so the last row
// read gives it. 1 the block is complete, 0 the file ended, -1 a read error.
static int Load_Block(void (*Cell)(int r, int* c), bool tiles) {
    int r = 0, c = 0;
    while (r < LEVEL_ROWS) {
        ReadByte();
        if (read_size <= 0) return read_size < 0 ? -1 : 0;
        if (buffer == '\n') {
            r++;
            if (tiles) LevelLength = c - 21;
            c = 0;
        } else {
            Cell(r, &c);
        }
    }
    return 1;
}

bool Load_Level_Data() {
    // The end of the file ends the block it falls in and the ones after it; what they did
    // not reach keeps the previous level's values.
    int more = Load_Block(TileCell, true);
    if (more > 0) more = Load_Block(MonsterCell, false);
    if (more > 0) more = Load_Block(PickupCell, false);

    _close(in_file);
    return more >= 0;
}
