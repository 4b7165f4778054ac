// The end of each tick: bullets flying and hitting monsters, pickups collected, the automatic
// weapon change and the level end (next level, or the closing message after the last one).
// Bullets are points in world coordinates; they ignore the player and the screen's edges.
#include <windows.h>

#include "tublo.h"

void MoveBullets() {
    int i, j, width;
    bullet_info* b;
    monster_info* m;
    weapon_info* w;

    width = (LevelLength + 21) * 32;

    for (i = 0; i < MAX_BULLETS; i++) {
        b = &bullets[i];
        if (!b->active) continue;
        w = &weapons[b->type];

        if (b->direction == 1) b->x += w->speed;
        if (b->x > width) b->active = false;
        if (b->direction == 0) b->x -= w->speed;
        if (b->x < 0) b->active = false;
        if (CellSolid(b->y / 32, b->x / 32)) b->active = false;

        // Hits are tested even for a bullet stopped just now, and do not end at the first:
        // in its last tick a bullet damages every monster whose box holds its point.
        for (j = 0; j < MAX_MONSTERS; j++) {
            m = &monsters[j];
            if (!m->active) continue;
            if (m->x < b->x && b->x < m->x + 32 && m->y < b->y && b->y < m->y + 32) {
                m->engaged = true;
                b->active = false;
                m->hp -= w->damage;
                if (m->hp <= 0) m->active = false;
            }
        }
    }
}

void DetectPickups() {
    int i, P;
    pickup_info* pk;

    P = tilex * 32 + player.x + xoff;

    for (i = 0; i < MAX_PICKUPS; i++) {
        pk = &pickups[i];
        if (!pk->active) continue;
        // The same zone as a monster's contact: a pickup above the player's top is reached
        // only at the top of a jump.
        if (pk->x + 32 >= P && pk->x <= P + 32 && pk->y >= player.y && pk->y <= player.y + 32) {
            pk->active = false;
            switch (pk->type) {
                case 0:
                    player.hp++;
                    break;
                case 1:
                    weapons[0].active = true;
                    weapons[0].ammo += 15;
                    break;
                case 2:
                    weapons[1].active = true;
                    weapons[1].ammo += 4;
                    break;
                case 3:
                    weapons[2].active = true;
                    weapons[2].ammo += 30;
                    break;
                case 4:
                    weapons[0].ammo += 15;
                    break;
                case 5:
                    weapons[1].ammo += 4;
                    break;
                case 6:
                    weapons[2].ammo += 30;
                    break;
                default:
                    break;  // type 7 just disappears
            }
        }
    }
}

void DetectMisc() {
    // An empty weapon gives way to the strongest loaded one, owned or not.
    if (weapons[player.currentweapon].ammo <= 0) {
        if (weapons[2].ammo > 0)
            player.currentweapon = 2;
        else if (weapons[1].ammo > 0)
            player.currentweapon = 1;
        else if (weapons[0].ammo > 0)
            player.currentweapon = 0;
    }

    // The player reaches the screen's right edge only once the view is at the level's end.
    if (player.x > 600) {
        player.currentlevel++;
        if (player.currentlevel > NumLevels) {
            DrawTextA(40, 208, "Congrats, You beat this DORKY Demo!", 35);
            DrawTextA(48, 240, "Press R to Restart or ESC to Quit.", 34);
            // Held at the last level of the file while the message shows: walking back
            // and dying replays that level.
            player.currentlevel = NumLevels;
            if (KEY_DOWN(VK_ESCAPE)) PostMessageA(main_window_handle, WM_CLOSE, 0, 0);
            if (KEY_DOWN('R')) {
                player.currentlevel = 0;
                PlayerInit();
                GameInit();
                return;
            }
        } else {
            // Hit points, weapons and ammunition carry over to the next level.
            GameInit();
        }
    }
}
