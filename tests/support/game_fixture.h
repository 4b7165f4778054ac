// The fixture of the game tests: a scratch working directory with a small level file and
// settings file, the program started with DO_Init on the headless host, and a game running
// (GameInit, PlayerInit, GameState 2). Tests set the world directly, run ticks and frames,
// and check fields. Shut down through FiniObjects and the window's destruction.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include <windows.h>

#include "headless.h"
#include "level_writer.h"
#include "temp_folder.h"
#include "tublo.h"
#include "world_setup.h"

class GameTest : public ::testing::Test {
protected:
    // What the scratch directory holds when the program starts; a derived fixture may change it.
    virtual std::string LevelFile() const { return tublo_test::FlatLevels(3); }
    virtual world_setup::Settings SettingsFile() const { return world_setup::Settings{}; }

    void SetUp() override {
        dir_.write("levels.dat", LevelFile());
        dir_.write("tublo.ini", SettingsFile().text());
        world_setup::ResetProgram();
        ASSERT_TRUE(world_setup::StartProgram());
        GameState = 2;
        GameInit();
        PlayerInit();
    }
    void TearDown() override { world_setup::StopProgram(); }

    // ---- The grid -----------------------------------------------------------------------------
    static void ClearGrid() { std::memset(dungeon1, 0, sizeof dungeon1); }
    // Sky everywhere, solid ground on rows 13 and 14: the player stands at y 384.
    static void FlatGround() {
        ClearGrid();
        for (int c = 0; c < LEVEL_COLS; ++c) dungeon1[13][c] = dungeon1[14][c] = 10;
    }
    static void Solid(int row, int col) { dungeon1[row][col] = 11; }

    // ---- Input and time -------------------------------------------------------------------------
    static void Press(int vk) { headless::set_key(vk, true); }
    static void Release(int vk) { headless::set_key(vk, false); }
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i) GameTick();
    }
    // The player's world x, as every test against cells, monsters and pickups uses it.
    static int PlayerWorldX() { return tilex * 32 + player.x + xoff; }

    // Close requests waiting in the queue, taken out (other messages stay).
    static int TakeCloseRequests() {
        MSG msg;
        int n = 0;
        while (PeekMessageA(&msg, NULL, WM_CLOSE, WM_CLOSE, PM_REMOVE)) ++n;
        return n;
    }

    tublo_test::WorkingFolder dir_;
};
