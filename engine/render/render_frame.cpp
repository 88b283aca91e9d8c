// The frame itself: gather what is drawn down the hierarchy, sort it, send it in batches.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/quality.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"

namespace sky {

namespace {

constexpr Color kDefaultSky = Color::rgb255(0x7e, 0xc8, 0xf5);

Vec3 times(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// What is carried out beside the play column is drawn a little darker, so the column stays the
// place to look.
constexpr float kSideShade = 0.85f;

}  // namespace

void RenderSystem::endFrame(Engine& engine) {
  engine_ = &engine;
  followCameras(engine.interpolation());
}

Camera* RenderSystem::followCameras(float alpha) {
  if (!engine_) return nullptr;
  return followVirtualCameras(engine_->world(), [&](const GameObject& o) -> std::optional<Vec3> {
    return interpolator_ ? interpolator_(o, alpha) : std::nullopt;
  });
}

void RenderSystem::draw(Engine& engine, float alpha) {
  engine_ = &engine;
  lastAlpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  // Someone wrote the screen's size directly: the offscreen surface still follows it.
  if (surface_ && (surface_->w != screen_.width || surface_->h != screen_.height))
    setScreenSize(screen_.width, screen_.height);
  if (!renderer_ || !drawEachFrame_) return;
  drawFrame(renderer_, lastAlpha_);
  if (surface_) {
    SDL_RenderFlush(renderer_);
  } else if (present_) {
    SDL_RenderPresent(renderer_);
  }
}

View RenderSystem::currentView(Camera* camera) const {
  View v;
  v.width = screen_.width;
  v.height = screen_.height;
  if (camera) {
    v.center = camera->gameObject().transform().position().xy();
    v.orthographicSize = camera->usableSize();
  }
  return v;
}

bool RenderSystem::wouldShow(const SpriteRenderer& sprite) const {
  if (!sprite.sprite || !sprite.isActiveAndEnabled()) return false;
  const View view = currentView(Camera::main(sprite.engine().world()));
  const Bounds b = sprite.bounds();
  return view.overlaps(b.min().xy(), b.max().xy());
}

void RenderSystem::applyQuality() {
  const QualityPreset& q =
      engine_ ? engine_->quality().current() : QualitySettings::preset(QualitySettings::kDefaultLevel);
  sprites_.setLinearFiltering(q.linearFiltering);
}

void RenderSystem::drawFrame(SDL_Renderer* target, float alpha) {
  applyQuality();
  Camera* camera = followCameras(alpha);
  view_ = currentView(camera);
  column_ = 0;
  if (camera && camera->fillSides && camera->usableColumnWidth() < 2 * view_.halfExtents().x)
    column_ = camera->usableColumnWidth();
  const Color sky = camera ? camera->backgroundColor : kDefaultSky;
  SDL_RenderSetClipRect(target, nullptr);
  SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target, sky.r8(), sky.g8(), sky.b8(), 255);
  SDL_RenderClear(target);

  for (auto& ref : shown_)
    if (SpriteRenderer* s = ref.get()) s->visible_ = false;
  shown_.clear();
  items_.clear();
  order_ = 0;
  if (engine_)
    for (GameObject* root : engine_->world().roots()) gather(*root, nullptr, alpha);
  if (!camera && !items_.empty() && !warnedNoCamera_) {
    log_.warning("the scene has sprites but no active Camera: drawing through a default view");
    warnedNoCamera_ = true;
  }
  drawItems(target);
  if (debugDraw_ && engine_) drawDebugLines(target);

  const auto passes = overlays_;  // a pass may add or remove passes
  for (const auto& [id, pass] : passes)
    if (pass) pass(target);
}

void RenderSystem::gather(GameObject& object, const Pose* parent, float alpha) {
  if (!object.activeSelf()) return;
  const Transform& t = object.transform();
  Pose pose{t.localPosition(), t.localRotation(), t.localScale()};
  if (parent) {
    // The same composition as Transform's world accessors, done once per object.
    pose.position = parent->position + parent->rotation.rotate(times(t.localPosition(), parent->scale));
    pose.rotation = (parent->rotation * t.localRotation()).normalized();
    pose.scale = times(parent->scale, t.localScale());
  }
  if (interpolator_)
    if (std::optional<Vec3> at = interpolator_(object, alpha)) pose.position = *at;
  for (const auto& c : object.components()) {
    if (!c->enabled()) continue;
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(c.get())) {
      if (sprite->sprite)
        items_.push_back({sprite->sortingOrder, 0, pose.position.z, order_++, sprite, pose});
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(c.get())) {
      if (particles->particleCount() > 0)
        items_.push_back({particles->sortingOrder, 1, pose.position.z, order_++, particles, pose});
    }
  }
  for (GameObject* child : object.children()) gather(*child, &pose, alpha);
}

void RenderSystem::drawItems(SDL_Renderer* target) {
  sorted_.resize(items_.size());
  for (uint32_t i = 0; i < sorted_.size(); ++i) sorted_[i] = i;
  std::sort(sorted_.begin(), sorted_.end(), [this](uint32_t a, uint32_t b) {
    const Item& x = items_[a];
    const Item& y = items_[b];
    if (x.order != y.order) return x.order < y.order;
    if (x.kind != y.kind) return x.kind < y.kind;
    if (x.z != y.z) return x.z > y.z;  // farther from the camera first
    return x.sequence < y.sequence;
  });
  SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  const bool software = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  batch_.begin(target, view_, software);
  for (uint32_t index : sorted_) {
    const Item& item = items_[index];
    if (item.kind == 1) {
      auto* particles = static_cast<ParticleSystem*>(item.component);
      particles->drawInto(batch_, particles->sprite ? sprites_.texture(particles->sprite, target) : nullptr);
      continue;
    }
    auto* renderer = static_cast<SpriteRenderer*>(item.component);
    Vec2 corners[4];
    spriteCorners(renderer->sprite.worldSize(), item.pose.position, item.pose.rotation, item.pose.scale,
                  corners);
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& p : corners) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    if (!view_.overlaps(lo, hi)) continue;
    renderer->visible_ = true;
    shown_.emplace_back(renderer);
    // A sprite whose texture could not be made is skipped, not drawn as a plain block.
    if (SDL_Texture* texture = sprites_.texture(renderer->sprite, target)) {
      batch_.add(texture, corners, renderer->color);
      carryOut(texture, corners, lo, hi, renderer->color);
    }
  }
  batch_.flush();
  quadsDrawn_ = batch_.quads();
}

// A sprite that the column's side cuts through has its outermost texels stretched from its outer
// edge to the screen's edge, in its place in the drawing order (so what covers it in the column
// covers it there too): a vertical gradient goes on unchanged, a wall keeps its courses.
void RenderSystem::carryOut(SDL_Texture* texture, const Vec2 corners[4], Vec2 lo, Vec2 hi, Color color) {
  if (column_ <= 0) return;
  // Only upright sprites (mirrored or not): their image edges are the bounds' sides.
  const float tolerance = 1e-4f * (hi.x - lo.x + hi.y - lo.y);
  if (std::fabs(corners[0].y - corners[1].y) > tolerance ||
      std::fabs(corners[0].x - corners[3].x) > tolerance)
    return;
  int texels = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &texels, nullptr) != 0 || texels <= 0) return;
  const bool flipped = corners[1].x < corners[0].x;  // u = 1 on the left
  const float half = view_.halfExtents().x;
  for (const float side : {-1.0f, 1.0f}) {
    const float edge = view_.center.x + side * column_ * 0.5f;
    if (!(lo.x < edge && hi.x > edge)) continue;
    const float outer = side < 0 ? lo.x : hi.x;
    const float screenEdge = view_.center.x + side * half;
    if (side * (screenEdge - outer) <= 0) continue;
    // The texel column at the outer edge, one texel wide.
    const float uOuter = (side < 0) != flipped ? 0.0f : 1.0f;
    const float uInner = uOuter + (uOuter == 0 ? 1.0f : -1.0f) / float(texels);
    const Vec2 quad[4] = {
        {screenEdge, corners[0].y}, {outer, corners[0].y}, {outer, corners[3].y}, {screenEdge, corners[3].y}};
    const SDL_FPoint uv[4] = {{uInner, 0}, {uOuter, 0}, {uOuter, 1}, {uInner, 1}};
    batch_.add(texture, quad, {color.r * kSideShade, color.g * kSideShade, color.b * kSideShade, color.a},
               uv);
  }
}

void RenderSystem::drawDebugLines(SDL_Renderer* target) {
  DebugDraw lines;
  engine_->world().runDebugDraw(lines);
  for (const auto& l : lines.lines) {
    const Color c{l.r, l.g, l.b, 1};
    SDL_SetRenderDrawColor(target, c.r8(), c.g8(), c.b8(), 255);
    const Vec2 a = view_.worldToPixel(l.from.xy()), b = view_.worldToPixel(l.to.xy());
    SDL_RenderDrawLineF(target, a.x, a.y, b.x, b.y);
  }
}

}  // namespace sky
