#include "game/bot/bot_input.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/button.h"
#include "engine/render/camera.h"
#include "engine/render/ui_system.h"
#include "game/bot/level_reader.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/powerups/pickups.h"
#include "game/run/player.h"

namespace sky::bot {

namespace {

// The player's steering gains: the axis times 10, the accelerometer times 30.
constexpr float kAxisGain = 10, kTiltGain = 30;
// The level read for a plan: from a little below the bottom zone to well past a spring's reach
// after a few landings; a moving hazard covers where it goes in this time.
constexpr float kReadBelowCamera = 8, kReadAbove = 30, kSweepSeconds = 0.6f;
constexpr float kOffCorridor = 0.03f;  // farther than this from the plan's way: plan again
constexpr float kBounceJump = 1.0f;    // the vertical velocity grew this much in one look: a bounce
constexpr float kUnderFeet = 0.15f;    // a top this close to the feet after a bounce is what bounced them
constexpr int kBoldAfter = 6;          // bounces in place before the bot takes closer shaves
// Feet that peak a little under a top still land on it (within the one-way contact's tolerance):
// stuck, the bot aims for those too, with this much of the tolerance to spare.
constexpr float kBoldLandingSpare = 0.02f;

// The buttons that go on playing, the most wanted first. In the tutorial scene a retry would only
// bring the tutorial back, so the menu comes before it there.
int rankOf(std::string_view handler, int scene) {
  static constexpr std::string_view kRun[] = {"Close",        "Modeon",     "ReturnGame",
                                              "ReloadGame_2", "ReloadGame", "PlayGame"};
  static constexpr std::string_view kTutorial[] = {"Close", "Modeon", "ReturnGame", "ReloadGame_2", "Menu"};
  constexpr int kTutorialScene = 2;
  auto find = [&](const auto& list) {
    for (size_t i = 0; i < std::size(list); ++i)
      if (list[i] == handler) return int(i);
    return -1;
  };
  return scene == kTutorialScene ? find(kTutorial) : find(kRun);
}

// Anything a person does with keys, fingers or a stick; a tilt is not counted, phones always tilt.
bool personActs(const InputFrame& f) {
  if (!f.touches.empty() || f.horizontal != 0) return true;
  return std::any_of(f.keysHeld.begin(), f.keysHeld.end(), [](bool held) { return held; });
}

}  // namespace

BotInput::BotInput(Engine& engine, InputSource* person, bool yieldToPerson)
    : engine_(engine), person_(person), yield_(yieldToPerson) {}

void BotInput::playLikeAPerson(const HumanLike& human) {
  human_ = true;
  like_ = human;
  draws_ = human.seed ? human.seed : 1;
}

// A small generator of the person's own (xorshift), uniform in [0, 1).
float BotInput::nextDraw() {
  draws_ ^= draws_ << 13;
  draws_ ^= draws_ >> 17;
  draws_ ^= draws_ << 5;
  return float(draws_ >> 8) / float(1u << 24);
}

int BotInput::reactionSteps(float seconds) {
  return int(std::max(0.0f, std::ceil(seconds / float(Time::kFixedStep) - 1e-4f)));
}

// The player keeps still from this step for as long as a reaction takes.
void BotInput::react(uint64_t step) {
  float seconds = settings_.reactionSeconds;
  if (human_) seconds = like_.reactionMin + (like_.reactionMax - like_.reactionMin) * nextDraw();
  stillUntil_ = step + uint64_t(reactionSteps(seconds));
}

// Steps a lift taken now lasts: the power's length with the player's upgrades, as a person who
// took it knows.
uint64_t BotInput::liftLength(const Player& player) const {
  const bool rocket = player.rocket_is_active;
  const float stored =
      engine_.store().getFloat(rocket ? keys::kRocketMultiplier : keys::kBorrocopterMultiplier, 1.0f);
  const float multiplier = stored > 0 ? stored : 1.0f;
  const float seconds = (rocket ? RocketScript::kBaseSeconds : Borrocopter::kBaseSeconds) * multiplier;
  return uint64_t(std::lround(seconds / float(Time::kFixedStep)));
}

// A person's key is down or up for a whole frame: the steering asked for is paid out in whole
// presses, what is left over carried to the next frames.
float BotInput::keysFor(float axis) {
  if (!human_) return axis;
  const float want = axis + carry_;
  const float keys = want >= 0.5f ? 1.0f : want <= -0.5f ? -1.0f : 0.0f;
  carry_ = std::clamp(want - keys, -1.0f, 1.0f);
  if (axis == 0) carry_ = 0;
  return keys;
}

void BotInput::poll(InputFrame& frame) {
  InputFrame theirs;
  if (person_) person_->poll(theirs);  // drained every frame, so nothing piles up for later
  if (!playing_ || (yield_ && personActs(theirs))) {
    playing_ = false;
    frame = theirs;
    return;
  }
  frame = yield_ ? InputFrame{} : theirs;
  GameObject* body = engine_.world().find(tags::kPlayerName);
  const Player* player = playerOf(body);
  // A frozen game (the tutorial's instructions, a pause) waits for a button, not for steering.
  const bool running = engine_.time().timeScale() > 0;
  if (running && player && player->isActiveAndEnabled() && !player->deadth && player->can_move) {
    touching_ = false;
    waitingFor_ = {};
    steer(frame, *body, *player);
  } else {
    tapButtons(frame);
  }
}

// The player's behaviour, looked up again only for another object: a component once found stays
// (there is no remove), and one not found yet may still come.
const Player* BotInput::playerOf(GameObject* body) {
  if (!body) return nullptr;
  if (ObjectRef(body) != playerBody_ || !player_) {
    playerBody_ = ObjectRef(body);
    player_ = body->get<Player>();
  }
  return player_.get();
}

// ---- steering ----

int BotInput::stepsThisFrame() const {
  const double step = Time::kFixedStep;
  double gathered = double(engine_.interpolation()) * step + engine_.time().frameDelta;
  int n = 0;
  while (gathered + 1e-9 >= step) gathered -= step, ++n;  // as the loop counts them
  return n;
}

bool BotInput::bounced(const PlayerState& now) const { return now.vy > lastVy_ + kBounceJump; }

bool BotInput::needsPlan(const PlayerState& now, uint64_t step) const {
  if (!plan_.valid() || now.lift != lastLift_ || bounced(now)) return true;
  const uint64_t since = step - planStep_;
  if (since >= kReplanSteps || (plan_.target >= 0 && since >= plan_.landingStep)) return true;
  const Span& here = plan_.corridor[std::min<size_t>(since, plan_.corridor.size() - 1)];
  return std::fabs(here.nearest(now.x) - now.x) > kOffCorridor;
}

// After a bounce: which surface it was (a once-only one is not aimed for again), whether it was
// the one aimed for, and whether the player keeps bouncing there.
void BotInput::learn(const Level& level, PlayerState& now) {
  const Jumper& j = jumper_;
  const float feet = now.y + j.feet;
  const Surface* under = nullptr;
  for (const Surface& s : level.surfaces)
    if (s.box.top <= feet + kUnderFeet && s.box.top >= feet - kUnderFeet &&
        now.x >= s.box.left - j.halfWidth - kUnderFeet && now.x <= s.box.right + j.halfWidth + kUnderFeet)
      under = &s;
  if (under && under->once) now.leftOnce = true, now.left = under->box;
  std::vector<Miss>& misses = settings_.misses;
  auto miss = [&](const Rect& box) {
    auto it = std::find_if(misses.begin(), misses.end(), [&](const Miss& m) { return sameBox(m.box, box); });
    if (it == misses.end()) it = misses.insert(misses.end(), Miss{box, 0});
    ++it->count;
  };
  if (aiming_ && !(under && sameBox(under->box, intended_))) miss(intended_);
  // Bouncing in place makes no height: a way that looks better from there may be out of reach.
  const bool again = under && hasUnder_ && sameBox(under->box, lastUnder_);
  if (again) miss(under->box);
  inPlace_ = again ? inPlace_ + 1 : 0;
  hasUnder_ = under != nullptr;
  if (under) lastUnder_ = under->box;
  // Misses far below are of no use any more.
  std::erase_if(misses, [&](const Miss& m) { return m.box.top < now.camera - kReadBelowCamera; });
  aiming_ = false;
}

void BotInput::makePlan(PlayerState now, uint64_t step) {
  World& world = engine_.world();
  ReadOptions read;
  read.below = now.camera - kReadBelowCamera;
  read.above = now.y + kReadAbove;
  if (human_) {  // what the screen shows
    const Camera* camera = Camera::main(world);
    const float half = camera ? camera->usableSize() : kReadBelowCamera;
    read.below = now.camera - half;
    read.above = now.camera + half;
  }
  read.sweepSeconds = kSweepSeconds;
  read.timed = true;
  reader_.read(world, read, level_);
  const Level& level = level_;
  jumper_ = readJumper(world);
  const Jumper& jumper = jumper_;
  const bool flightBegins = bounced(now) || plansMade_ == 0;
  if (bounced(now)) learn(level, now);
  // Stuck bouncing in place: the margins that keep every way out shut are halved.
  if (inPlace_ >= kBoldAfter) {
    // For this plan only: changed in place and put back, not copied with the misses.
    PlannerSettings& bold = settings_;
    const float margin = bold.hazardMargin, marginY = bold.hazardMarginY, landing = bold.landingMargin;
    bold.hazardMargin /= 2, bold.hazardMarginY /= 2;
    bold.landingMargin = kBoldLandingSpare - jumper.landingTolerance;
    planner_.plan(level, jumper, now, bold, plan_);
    bold.hazardMargin = margin, bold.hazardMarginY = marginY, bold.landingMargin = landing;
  } else {
    planner_.plan(level, jumper, now, settings_, plan_);
  }
  if (flightBegins && plan_.target >= 0) {
    aiming_ = true;
    intended_ = level.surfaces[size_t(plan_.target)].box;
  }
  if (human_) plan_.aim += like_.aimSpread * (2 * nextDraw() - 1);
  planStep_ = step;
  travel_ = jumper.sideSpeed * jumper.step;
  ++plansMade_;
}

void BotInput::steer(InputFrame& frame, GameObject& body, const Player& player) {
  const Rigidbody2D* rb = body.get<Rigidbody2D>();
  if (!rb) return;
  PlayerState now;
  now.x = body.transform().position().x;
  now.y = body.transform().position().y;
  now.vy = rb->velocity().y;
  const Camera* camera = Camera::main(engine_.world());
  now.camera = camera ? camera->gameObject().transform().position().y : now.y;
  const float step = float(Time::kFixedStep);
  // The player's lifts: 700 and 300 times the step, the rocket's winning.
  if (player.rocket_is_active)
    now.lift = 700 * step;
  else if (player.borrocopter_is_active)
    now.lift = 300 * step;

  const int steps = stepsThisFrame();
  if (steps > 0) {
    const uint64_t at = engine_.time().stepCount;
    // A new run, or a lift that ended: the player reacts before it steers.
    const bool newRun = ObjectRef(body) != runOf_;
    const bool reacts = newRun || (lastLift_ != 0 && now.lift == 0);
    if (newRun) runOf_ = ObjectRef(body);
    if (reacts) react(at);
    if (now.lift != 0 && now.lift != lastLift_) liftEnd_ = at + liftLength(player);
    const int stillNow = stillUntil_ > at ? int(stillUntil_ - at) : 0;
    now.still = stillNow;
    if (now.lift != 0) {  // the plan reacts to the lift's end, which a person counts down
      now.liftSteps = liftEnd_ > at ? int(liftEnd_ - at) : 0;
      now.still = reactionSteps(human_ ? like_.reactionMax : settings_.reactionSeconds);
    }
    if (reacts || needsPlan(now, at)) makePlan(now, at);
    const float to = plan_.next(size_t(at - planStep_), size_t(steps), now.x, travel_);
    axis_ = travel_ > 0 ? std::clamp((to - now.x) / (travel_ * float(steps)), -1.0f, 1.0f) : 0.0f;
    if (std::fabs(axis_) < 1e-3f || stillNow >= steps) axis_ = 0;
    axis_ = keysFor(axis_);
    lastVy_ = now.vy;
    lastLift_ = now.lift;
  }
  if (engine_.input().tiltSteers()) {
    frame.acceleration.x = axis_ * kAxisGain / kTiltGain;
  } else {
    frame.horizontal = axis_;
  }
}

// ---- buttons ----

void BotInput::tapButtons(InputFrame& frame) {
  if (touching_) {  // lift the finger where it went down: a tap
    frame.touches = {Touch{TouchPhase::Ended, touchAt_, {}}};
    touching_ = false;
    waitingFor_ = {};
    waited_ = 0;
    return;
  }
  const UiSystem* ui = engine_.system<UiSystem>();
  if (!ui) return;
  layoutCanvases(engine_.world(), ui->screen(), nodes_);
  const UiNode* best = nullptr;
  int bestRank = 0;
  for (const UiNode& n : nodes_) {
    const Button* b = n.object->get<Button>();
    if (!b || !b->enabled() || !b->interactable || n.rect.width() <= 0 || n.rect.height() <= 0) continue;
    const int rank = rankOf(b->onClick.handler, engine_.activeScene());
    if (rank >= 0 && (!best || rank <= bestRank)) best = &n, bestRank = rank;  // the top one of a rank
  }
  if (!best) {
    waitingFor_ = {};
    return;
  }
  if (ObjectRef(best->object) != waitingFor_) {
    waitingFor_ = ObjectRef(best->object);
    waited_ = 0;
  }
  waited_ += engine_.time().unscaledDelta;  // real time: the tutorial waits with its time frozen
  if (waited_ < kTapDelay) return;
  touchAt_ = best->rect.center();
  frame.touches = {Touch{TouchPhase::Began, touchAt_, {}}};
  touching_ = true;
}

}  // namespace sky::bot
