#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

  /// The class name the driver and `with` use ("SpriteRenderer", "Camera").
  virtual const char* typeName() const = 0;
  /// Lists fields (and button handlers) by name: the declared fields unless a component writes its own.
  virtual void describe(Describer& d) { describeFields(d); }
  /// The fields declared with SKY_FIELD and SKY_REQUIRED, in declaration order.
  virtual void describeFields(Describer&) {}
  virtual bool isBehaviour() const { return false; }
  /// Scene check at load: appends a sentence per misconfiguration (path and field, or handler):
  /// first each required field left empty, then what `check` finds.
  void validate(std::vector<std::string>& errors) const {
    checkRequired(errors);
    check(errors);
  }

  GameObject& gameObject() const { return *object_; }
  Engine& engine() const;
  bool enabled() const { return enabled_; }
  /// A disabled component gets no handlers and takes no part in its service.
  void setEnabled(bool on);
  /// Enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;
  /// The world's list of the components of exactly its class (World::componentsOf<T>()); none
  /// before it is attached. Two components are of one class when their lists are one: a pointer
  /// compare, where a typeid compare may compare names.
  const std::vector<Component*>* classList() const { return typeList_; }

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

 protected:
  /// Checks beyond "a required field is set": a binding that names no handler, a missing component.
  virtual void check(std::vector<std::string>& /*errors*/) const {}
  /// "<path>: <Class>.<field> is not set" for each required field left empty (written by SKY_COMPONENT).
  virtual void checkRequired(std::vector<std::string>& /*errors*/) const {}
  void reportNotSet(const char* field, std::vector<std::string>& errors) const;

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

  /// The declared fields, then the button handlers.
  void describe(Describer& d) override {
    describeFields(d);
    describeHandlers(d);
  }

 protected:
  /// The public methods that interface buttons call by name: `d.handler("Open", [this] { Open(); })`.
  virtual void describeHandlers(Describer& /*d*/) {}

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

/// Field numbers inside one class. FieldNo<N> derives from FieldNo<N - 1>, so a call with
/// FieldNo<kMostFields> picks the overload of the highest number declared so far: that is how each
/// SKY_FIELD learns its place, at compile time, from the ones above it.
template <int N>
struct FieldNo : FieldNo<N - 1> {};
template <>
struct FieldNo<0> {};
inline constexpr int kMostFields = 128;

/// Calls fn(FieldNo<1>{}) ... fn(FieldNo<N>{}) in order, N the length of the sequence.
template <class Fn, int... I>
void forEachFieldNo(Fn&& fn, std::integer_sequence<int, I...>) {
  (fn(FieldNo<I + 1>{}), ...);
}

/// Declares the class name a component answers to, and starts its field list: describe and the
/// scene check then visit the class's SKY_FIELD and SKY_REQUIRED lines in order.
#define SKY_COMPONENT(Class)                                                                     \
 public:                                                                                         \
  static constexpr const char* kTypeName = #Class;                                               \
  const char* typeName() const override { return kTypeName; }                                    \
  void describeFields(::sky::Describer& d) override {                                            \
    skyVisitFields_(*this, [&](const char* name, auto& field, auto) { d.field(name, field); });  \
  }                                                                                              \
                                                                                                 \
 protected:                                                                                      \
  void checkRequired(std::vector<std::string>& errors) const override {                          \
    skyVisitFields_(*this, [&](const char* name, const auto& field, auto required) {             \
      if constexpr (decltype(required)::value)                                                   \
        if (!static_cast<bool>(field)) reportNotSet(name, errors);                               \
    });                                                                                          \
  }                                                                                              \
                                                                                                 \
 private:                                                                                        \
  static std::integral_constant<int, 0> skyFieldCount_(::sky::FieldNo<0>);                       \
  static void skyField_(::sky::FieldNo<0>, const auto&, auto&) {}                                \
  template <class Self, class Visit>                                                             \
  static void skyVisitFields_(Self& self, Visit&& visit) {                                       \
    constexpr int count = decltype(skyFieldCount_(::sky::FieldNo<::sky::kMostFields>{}))::value; \
    ::sky::forEachFieldNo([&](auto no) { skyField_(no, self, visit); },                          \
                          std::make_integer_sequence<int, count>{});                             \
  }                                                                                              \
                                                                                                 \
 public:

/// A field the description lists and the driver shows (and writes, for bool, int, float, text):
///   SKY_FIELD(float, movement_speed) = 5;
/// declares `float movement_speed = 5;` and puts it next in the class's field list. Members
/// declared the plain way stay out of the description.
#define SKY_FIELD(Type, name) SKY_FIELD_(Type, name, false)
/// A field the scene must set (a reference, a template): left empty, the scene check reports
/// "<path>: <Class>.<name> is not set".
#define SKY_REQUIRED(Type, name) SKY_FIELD_(Type, name, true)

#define SKY_FIELD_(Type, name, required)                                                         \
  static constexpr int skyNo_##name =                                                            \
      decltype(skyFieldCount_(::sky::FieldNo<::sky::kMostFields>{}))::value + 1;                 \
  static_assert(skyNo_##name < ::sky::kMostFields, "more fields than kMostFields");              \
  static std::integral_constant<int, skyNo_##name> skyFieldCount_(::sky::FieldNo<skyNo_##name>); \
  static void skyField_(::sky::FieldNo<skyNo_##name>, auto& self, auto& visit) {                 \
    visit(#name, self.name, std::bool_constant<required>{});                                     \
  }                                                                                              \
  Type name

template <class T>
Ref<T>::Ref(T* component) : object_(component ? &component->gameObject() : nullptr), ptr_(component) {}

}  // namespace sky
