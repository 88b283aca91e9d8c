#include "game/platforms/s_u_coins.h"

#include <string>

#include "game/common/keys.h"

namespace sky {

void S_U_Coins::onStart() {
  Coins_ = gameObject().get<Text>();
  coin = engine().store().getInt(keys::kPlayerCoins, 0);
}

// Plain decimal digits: no grouping, no leading zeros.
void S_U_Coins::onFrame() {
  if (Text* t = Coins_.get()) t->text = std::to_string(coin);
}

}  // namespace sky
