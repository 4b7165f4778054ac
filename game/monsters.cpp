// Monster behaviour, one tick at a time: noticing the player, chasing at half the player's
// speed, jumping towards a higher player, falling, and hurting the player on contact.
// Monsters pass through one another; they die only by bullets (items.cpp).
#include <windows.h>

#include "DS_FUNCT.h"
#include "tublo.h"

void MoveMonsters() {
    int i, P, sx;
    monster_info* m;

    // The player's world x.
    P = tilex * 32 + player.x + xoff;

    for (i = 0; i < MAX_MONSTERS; i++) {
        m = &monsters[i];
        if (!m->active) continue;

        sx = m->x - xoff - 32 * tilex;

        // Noticing: only while facing the player and at least partly on screen.
        if (P > m->x && m->direction == 1 && sx > -32 && sx < 640) m->engaged = true;
        if (P < m->x && m->direction == 0 && sx > -32 && sx < 640) m->engaged = true;

        if (m->engaged) {
            // Take-off when the player's top is higher and there is ground to push from.
            if (m->y > player.y && !m->jumping && OnGround(m->x, m->y, 0, 0)) {
                m->jumping = true;
                m->jumpstate = 8;
            }
            if (m->jumping) {
                m->jumpstate--;
                m->y -= 4;
                if (m->jumpstate < 0) {
                    m->y += 4;
                    m->jumping = false;
                    m->jumpstate = 0;
                }
            }
            // Chase; level with the player it stands still sideways.
            if (P > m->x) {
                if (!BlockedRight(m->x, m->y, 0, 0)) {
                    m->x += 2;
                    m->direction = 1;
                    m->animnum++;
                    if (m->animnum > 1) m->animnum = 0;
                }
            } else if (P < m->x) {
                if (!BlockedLeft(m->x, m->y, 0, 0)) {
                    m->x -= 2;
                    m->direction = 0;
                    m->animnum++;
                    if (m->animnum > 1) m->animnum = 0;
                }
            }
        }

        // Every monster falls, noticing or not, unless it is rising.
        if (!m->jumping && !OnGround(m->x, m->y, 0, 0)) m->y += 4;

        // Contact: any side-by-side touch counts, but only a monster level with the player's
        // top or up to 32 pixels below it hurts; one above the player never does.
        if (m->x + 32 >= P && m->x <= P + 32 && m->y >= player.y && m->y <= player.y + 32 &&
            !player.invonerable) {
            m->engaged = true;
            player.hp--;
            player.invonerable = true;
            player.invonerablestate = 20;
            if (DS_InitOK) {
                DS_Stop(0);
                DS_Play(0);
            }
            if (player.hp <= 0) player.active = false;
        }
    }
}
