#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/describe.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

namespace sky {

class GameObject;
class Engine;
class Collider2D;  // engine/physics
struct Contact2D;  // engine/physics
class Template;
class Sequence;
struct Time;

/// Lines a behaviour draws for the editing view only (the driver and debug builds can show them).
struct DebugDraw {
  struct Line {
    Vec3 from, to;
    float r = 1, g = 1, b = 1;
  };
  std::vector<Line> lines;
  void line(Vec3 from, Vec3 to, float r = 1, float g = 1, float b = 1) {
    lines.push_back({from, to, r, g, b});
  }
};

/// Anything attached to a scene object. Engine components (bodies, colliders, renderers) override the
/// attach hooks to register with their service; game behaviours derive from Behaviour instead.
class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  /// The class name the driver and `with` use ("SpriteRenderer", "Player").
  virtual const char* typeName() const = 0;
  /// Lists fields (and button handlers) by name.
  virtual void describe(Describer&) {}
  virtual bool isBehaviour() const { return false; }
  /// Scene check at load: appends a sentence per misconfiguration (path and field, or handler).
  virtual void validate(std::vector<std::string>& /*errors*/) const {}

  GameObject& gameObject() const { return *object_; }
  Engine& engine() const;
  bool enabled() const { return enabled_; }
  /// A disabled component gets no handlers and takes no part in its service.
  void setEnabled(bool on);
  /// Enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Service hooks, called by the object model.
  /// Right after the component is added (its object may be inactive).
  virtual void onAttached() {}
  /// The scene build or template copy that added it has finished, so its builder has set its
  /// fields (also on an inactive object); at once for a component added outside one. The place to
  /// size storage from those fields, so that play later takes nothing from the heap.
  virtual void onBuilt() {}
  /// The object's active-in-hierarchy state or the enabled flag changed.
  virtual void onActiveChanged() {}
  /// The object is being destroyed, after every on-removal handler of the tree ran.
  virtual void onDetached() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool dead_ = false;
  uint32_t typeSlot_ = 0;                        // place in the world's list of its class
  std::vector<Component*>* typeList_ = nullptr;  // that list
};

/// A game behaviour: the platform calls its handlers in the frame order of the engine.
/// Inactive objects and disabled behaviours receive none.
class Behaviour : public Component {
 public:
  bool isBehaviour() const override { return true; }

  /// When the object is created (after its template's builder), or first activated.
  virtual void onLoad() {}
  /// Once, before the object's first frame or physics step; not at activation time.
  virtual void onStart() {}
  /// Every drawn frame; deltaTime() is the scaled frame time.
  virtual void onFrame() {}
  /// Every fixed physics step; deltaTime() is the step length.
  virtual void onPhysicsStep() {}
  /// Another collider entered a trigger area of this object (or this object entered one).
  virtual void onTriggerEnter(Collider2D& /*other*/) {}
  /// A solid collision began.
  virtual void onContact(const Contact2D& /*contact*/) {}
  /// The object is being destroyed.
  virtual void onRemoval() {}
  virtual void onDebugDraw(DebugDraw& /*draw*/) {}

  bool started() const { return started_; }
  bool loaded() const { return loaded_; }

 protected:
  // Conveniences over the engine for handler code.
  const Time& time() const;
  /// Scaled frame time in onFrame, the step length in onPhysicsStep.
  float deltaTime() const;
  /// Copies a template at a position, with no rotation; its objects get on load at once.
  ObjectRef instantiate(const Template& tpl, Vec3 position) const;
  /// Destroys at the end of the phase, or after `delay` seconds of scaled time.
  void destroy(ObjectRef object, float delay = 0) const;
  /// First active object with the tag or name; empty when none.
  ObjectRef findWithTag(std::string_view tag) const;
  ObjectRef find(std::string_view nameOrPath) const;
  /// Starts a timed sequence owned by this behaviour's object: it runs to its first wait now.
  void startSequence(Sequence sequence) const;

 private:
  friend class World;
  friend class GameObject;
  /// The walks skip a handler the class leaves as Behaviour's: found from the type, at add<T>().
  template <class T>
  void findHandlers() {
    walkedEachFrame_ = !std::is_same_v<decltype(&T::onFrame), void (Behaviour::*)()>;
    walkedEachStep_ = !std::is_same_v<decltype(&T::onPhysicsStep), void (Behaviour::*)()>;
  }

  bool loaded_ = false;
  bool started_ = false;
  bool queuedLoad_ = false;  // waits in the open load batch
  bool walkedEachFrame_ = true;
  bool walkedEachStep_ = true;
  uint64_t serial_ = 0;  // order of making, across the world
};

/// Declares the class name a component answers to.
#define SKY_COMPONENT(Class)                       \
 public:                                           \
  static constexpr const char* kTypeName = #Class; \
  const char* typeName() const override { return kTypeName; }

template <class T>
Ref<T>::Ref(T* component) : object_(component ? &component->gameObject() : nullptr), ptr_(component) {}

}  // namespace sky
