#include "engine/core/object_path.h"

#include <charconv>
#include <vector>

#include "engine/core/world.h"

namespace sky {

namespace {

struct Segment {
  std::string_view name;
  uint32_t index = 0;
};

const std::vector<GameObject*>& siblingsOf(const GameObject& object) {
  return object.parent() ? object.parent()->children() : object.world().roots();
}

// A name that is empty or ends in ']' keeps an explicit index, so the path reads back to it.
bool needsIndex(std::string_view name, uint32_t index) {
  return index != 0 || name.empty() || name.back() == ']';
}

// One segment: a name, then an optional [index] at its end. "" with `out` set, or the fault.
std::string parseSegment(std::string_view path, std::string_view text, Segment& out) {
  const std::string where = "in path '" + std::string(path) + "', ";
  if (text.empty()) return where + "a name between slashes is empty";
  if (text.back() != ']') {
    if (text.find('[') != std::string_view::npos)
      return where + "the '[' of '" + std::string(text) + "' is not closed by a ']' at its end";
    out = {text, 0};
    return "";
  }
  const size_t open = text.rfind('[');
  if (open == std::string_view::npos)
    return where + "'" + std::string(text) + "' closes a ']' that was never opened";
  const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
  uint32_t index = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  const bool whole = !digits.empty() && r.ptr == digits.data() + digits.size();
  if (r.ec == std::errc::result_out_of_range && whole)
    return where + "the index '" + std::string(digits) + "' is too large";
  if (r.ec != std::errc() || !whole)
    return where + "an index is a whole number from 0, not '" + std::string(digits) + "'";
  out = {text.substr(0, open), index};
  return "";
}

GameObject* namesake(const std::vector<GameObject*>& siblings, const Segment& s) {
  uint32_t seen = 0;
  for (GameObject* o : siblings)
    if (o->name() == s.name && seen++ == s.index) return o;
  return nullptr;
}

// The names from the root down, each with its index among its namesakes where it needs one.
template <class IndexOf>
std::string buildPath(const GameObject& object, IndexOf indexOf) {
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &object; o; o = o->parent()) chain.push_back(o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) out += '/';
    const std::string& name = (*it)->name();
    out += name;
    if (const uint32_t k = indexOf(**it); needsIndex(name, k)) {
      out += '[';
      out += std::to_string(k);
      out += ']';
    }
  }
  return out;
}

}  // namespace

std::string indexedPath(const GameObject& object) {
  return buildPath(object, [](const GameObject& o) {
    uint32_t earlier = 0;
    for (const GameObject* s : siblingsOf(o)) {
      if (s == &o) break;
      earlier += s->name() == o.name();
    }
    return earlier;
  });
}

PathLookup resolveIndexedPath(const World& world, std::string_view path) {
  if (path.empty()) return {nullptr, "the path is empty"};
  // Parse it all first: a malformed path is an error even when an early part finds nothing.
  std::vector<Segment> segments;
  for (size_t start = 0;;) {
    const size_t slash = path.find('/', start);
    Segment s;
    const std::string_view text = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (std::string error = parseSegment(path, text, s); !error.empty()) return {nullptr, error};
    segments.push_back(s);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  const std::vector<GameObject*>* siblings = &world.roots();
  GameObject* at = nullptr;
  for (const Segment& s : segments) {
    at = namesake(*siblings, s);
    if (!at) return {};
    siblings = &at->children();
  }
  return {at, ""};
}

std::string PathNamer::path(const GameObject& object) {
  return buildPath(object, [this](const GameObject& o) { return namesakeIndex(o); });
}

uint32_t PathNamer::namesakeIndex(const GameObject& object) {
  if (auto it = index_.find(&object); it != index_.end()) return it->second;
  // Count the whole sibling list once; its other members are asked next, as `find` walks on.
  std::unordered_map<std::string_view, uint32_t> seen;
  for (const GameObject* s : siblingsOf(object)) index_[s] = seen[s->name()]++;
  return index_[&object];
}

}  // namespace sky
