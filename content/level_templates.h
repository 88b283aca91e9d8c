#pragma once
#include "engine/core/template.h"

namespace sky {

// What the spawner places. Each root carries a collider, so the recycling area that destroys what
// enters it takes the whole copy with it.

Template plainPlatformTemplate();    // prefab
Template enemyPlatformTemplate();    // prefab_1
Template sawTemplate();              // prefab_3
Template clusterPlatformTemplate();  // prefab_4: falling platforms
Template springTemplate();           // prefab_7
Template firePlatformTemplate();     // fireplat
Template enemyTemplate(int kind);    // enemy_0 crab, enemy_1 beetle, enemy_2 turtle
Template propellerHatTemplate();     // buff_0
Template rocketTemplate();           // buff_1
Template shieldTemplate();           // invulnerable_
Template coinTemplate();             // coin_

}  // namespace sky
