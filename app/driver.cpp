#include "app/driver.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>

#include "app/json.h"
#include "app/services.h"

namespace sky {

namespace {

struct CommandError {
  std::string text;
};

[[noreturn]] void fail(std::string text) { throw CommandError{std::move(text)}; }

int toInt(const std::string& s, const char* what) {
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size())
    fail(std::string(what) + " must be a whole number, not '" + s + "'");
  return v;
}

float toFloat(const std::string& s, const char* what) {
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
    fail(std::string(what) + " must be a finite number, not '" + s + "'");
  return v;
}

double toDouble(const std::string& s, const char* what) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
    fail(std::string(what) + " must be a finite number, not '" + s + "'");
  return v;
}

bool toBool(const std::string& s) {
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  fail("a bool is true or false, not '" + s + "'");
}

void arity(const std::vector<std::string>& w, size_t min, size_t max, const char* usage) {
  if (w.size() - 1 < min || w.size() - 1 > max) fail(std::string("usage: ") + usage);
}

// The object at a path of names from a root; the first sibling of a name counts. Inactive too.
GameObject* resolvePath(World& world, const std::string& path) {
  const size_t slash = path.find('/');
  const std::string rootName = path.substr(0, slash);
  for (GameObject* root : world.roots()) {
    if (root->name() != rootName) continue;
    return slash == std::string::npos ? root : root->findChild(std::string_view(path).substr(slash + 1));
  }
  return nullptr;
}

GameObject& needObject(World& world, const std::string& path) {
  GameObject* o = resolvePath(world, path);
  if (!o) fail("no object at path '" + path + "'");
  return *o;
}

// Writes every field of a component as JSON members.
class JsonFields final : public Describer {
 public:
  explicit JsonFields(Json& j) : json(j) {}
  void field(const char* n, bool& v) override { json.key(n).boolean(v); }
  void field(const char* n, int& v) override { json.key(n).num(v); }
  void field(const char* n, float& v) override { json.key(n).num(v); }
  void field(const char* n, std::string& v) override { json.key(n).str(v); }
  void field(const char* n, Vec3& v) override {
    json.key(n).beginArray().num(v.x).num(v.y).num(v.z).endArray();
  }
  void value(const char* n, const FieldValue& v) override {
    json.key(n);
    writeFieldValue(json, v);
  }
  Json& json;
};

// Writes one named scalar field from text.
class FieldSetter final : public Describer {
 public:
  FieldSetter(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}
  void field(const char* n, bool& v) override {
    if (match(n)) v = toBool(text_);
  }
  void field(const char* n, int& v) override {
    if (match(n)) v = toInt(text_, name_.c_str());
  }
  void field(const char* n, float& v) override {
    if (match(n)) v = toFloat(text_, name_.c_str());
  }
  void field(const char* n, std::string& v) override {
    if (match(n)) v = text_;
  }
  void field(const char* n, Vec3&) override {
    if (match(n)) fail("field '" + name_ + "' is a position: use move");
  }
  void value(const char* n, const FieldValue&) override {
    if (match(n)) fail("field '" + name_ + "' is a reference or list and cannot be set");
  }
  bool found = false;

 private:
  bool match(const char* n) {
    if (found || name_ != n) return false;
    found = true;
    return true;
  }
  std::string name_, text_;
};

void writeComponent(Json& json, Component& c) {
  json.beginObject().key("type").str(c.typeName());
  if (c.isBehaviour()) {
    json.key("fields").beginObject();
    JsonFields fields(json);
    c.describe(fields);
    json.endObject();
  } else {
    JsonFields fields(json);
    c.describe(fields);
  }
  json.endObject();
}

void writeObject(Json& json, GameObject& o) {
  const Vec3 p = o.transform().position();
  const Quat q = o.transform().rotation();
  json.key("exists").boolean(true).key("name").str(o.name()).key("tag").str(o.tag());
  json.key("active").boolean(o.activeSelf()).key("activeInHierarchy").boolean(o.activeInHierarchy());
  json.key("position").beginArray().num(p.x).num(p.y).num(p.z).endArray();
  json.key("rotation").beginArray().num(q.x).num(q.y).num(q.z).num(q.w).endArray();
  json.key("children").beginArray();
  for (GameObject* c : o.children()) json.str(c->name());
  json.endArray();
  json.key("components").beginArray();
  for (auto& c : o.components()) writeComponent(json, *c);
  json.endArray();
}

void writePaths(Json& json, World& world, const std::function<bool(GameObject&)>& pick) {
  json.key("paths").beginArray();
  world.forEach([&](GameObject& o) {
    if (pick(o)) json.str(o.path());
  });
  json.endArray();
}

TouchPhase touchPhase(const std::string& s) {
  if (s == "began") return TouchPhase::Began;
  if (s == "moved") return TouchPhase::Moved;
  if (s == "stationary") return TouchPhase::Stationary;
  if (s == "ended") return TouchPhase::Ended;
  fail("a touch phase is none, began, moved, stationary or ended, not '" + s + "'");
}

}  // namespace

bool splitCommand(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
        word += line[++i];
      else if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) {
    error = "a double quote is not closed";
    return false;
  }
  if (inWord) words.push_back(std::move(word));
  return true;
}

std::string Driver::execute(const std::string& line, bool& quit) {
  Json json;
  json.beginObject().key("ok");
  std::vector<std::string> w;
  std::string error;
  Json body;  // results, appended after "ok": true
  try {
    if (!splitCommand(line, w, error)) fail(error);
    if (w.empty()) fail("empty command");
    Engine& e = *app_.engine;
    const std::string& cmd = w[0];
    if (cmd == "quit") {
      arity(w, 0, 0, "quit");
      quit = true;
    } else if (cmd == "screen") {
      if (w.size() != 3 && w.size() != 7) fail("usage: screen W H [X Y SW SH]");
      app_.screenWidth = toInt(w[1], "W");
      app_.screenHeight = toInt(w[2], "H");
      if (app_.screenWidth <= 0 || app_.screenHeight <= 0 || app_.screenWidth > 16384 ||
          app_.screenHeight > 16384)
        fail("the screen size must be between 1 and 16384 pixels");
      app_.safeArea.reset();
      if (w.size() == 7)
        app_.safeArea = std::array<float, 4>{toFloat(w[3], "X"), toFloat(w[4], "Y"), toFloat(w[5], "SW"),
                                             toFloat(w[6], "SH")};
    } else if (cmd == "platform") {
      arity(w, 1, 1, "platform desktop|windows-desktop|phone");
      if (!platformFromName(w[1], app_.platform))
        fail("a platform is desktop, windows-desktop or phone, not '" + w[1] + "'");
    } else if (cmd == "language") {
      arity(w, 1, 1, "language NAME");
      app_.language = languageFromName(w[1]);
    } else if (cmd == "seed") {
      arity(w, 1, 1, "seed N");
      long long v = 0;
      auto r = std::from_chars(w[1].data(), w[1].data() + w[1].size(), v);
      if (r.ec != std::errc() || r.ptr != w[1].data() + w[1].size()) fail("N must be a whole number");
      e.random().setSeed(uint32_t(v));
    } else if (cmd == "load") {
      arity(w, 1, 1, "load N");
      const std::string err = app_.load(toInt(w[1], "N"));
      if (!err.empty()) fail(err);
      body.key("scene").num(e.activeScene());
    } else if (cmd == "frame") {
      arity(w, 0, 2, "frame [K] [DT]");
      const int k = w.size() > 1 ? toInt(w[1], "K") : 1;
      const double dt = w.size() > 2 ? toDouble(w[2], "DT") : 1.0 / 60.0;
      if (k < 0 || k > 10'000'000) fail("K must be between 0 and 10000000");
      if (dt < 0) fail("DT must not be negative");
      for (int i = 0; i < k; ++i) e.frame(dt);
      body.key("frames")
          .num(k)
          .key("time")
          .num(float(e.time().time))
          .key("timescale")
          .num(e.time().timeScale());
      body.key("scene").num(e.activeScene());
    } else if (cmd == "call") {
      arity(w, 2, 2, "call PATH HANDLER");
      GameObject& o = needObject(e.world(), w[1]);
      auto fn = findHandler(o, w[2]);
      if (!fn) fail("no behaviour on '" + w[1] + "' has a handler named '" + w[2] + "'");
      fn();
    } else if (cmd == "set-int" || cmd == "set-float") {
      arity(w, 2, 2, "set-int KEY V / set-float KEY V");
      if (cmd == "set-int")
        e.store().setInt(w[1], toInt(w[2], "V"));
      else
        e.store().setFloat(w[1], toFloat(w[2], "V"));
    } else if (cmd == "get-int" || cmd == "get-float") {
      arity(w, 1, 2, "get-int KEY [D] / get-float KEY [D]");
      if (cmd == "get-int")
        body.key("value").num(e.store().getInt(w[1], w.size() > 2 ? toInt(w[2], "D") : 0));
      else
        body.key("value").num(e.store().getFloat(w[1], w.size() > 2 ? toFloat(w[2], "D") : 0.0f));
    } else if (cmd == "get") {
      arity(w, 1, 1, "get PATH");
      if (GameObject* o = resolvePath(e.world(), w[1]))
        writeObject(body, *o);
      else
        body.key("exists").boolean(false);
    } else if (cmd == "find") {
      arity(w, 1, 1, "find TAG");
      writePaths(body, e.world(), [&](GameObject& o) { return o.tag() == w[1]; });
    } else if (cmd == "with") {
      arity(w, 1, 1, "with CLASS");
      writePaths(body, e.world(), [&](GameObject& o) {
        for (auto& c : o.components())
          if (w[1] == c->typeName()) return true;
        return false;
      });
    } else if (cmd == "count") {
      arity(w, 0, 0, "count");
      body.key("count").num(static_cast<long long>(e.world().count()));
    } else if (cmd == "set") {
      arity(w, 3, 3, "set PATH CLASS.FIELD V");
      GameObject& o = needObject(e.world(), w[1]);
      const size_t dot = w[2].find('.');
      if (dot == std::string::npos) fail("name the field as CLASS.FIELD");
      const std::string cls = w[2].substr(0, dot), field = w[2].substr(dot + 1);
      Component* target = nullptr;
      for (auto& c : o.components())
        if (cls == c->typeName()) {
          target = c.get();
          break;
        }
      if (!target) fail("'" + w[1] + "' carries no " + cls);
      FieldSetter setter(field, w[3]);
      target->describe(setter);
      if (!setter.found) fail(cls + " has no field '" + field + "'");
    } else if (cmd == "move") {
      arity(w, 3, 4, "move PATH X Y [Z]");
      GameObject& o = needObject(e.world(), w[1]);
      const float z = w.size() > 4 ? toFloat(w[4], "Z") : o.transform().position().z;
      o.transform().setPosition({toFloat(w[2], "X"), toFloat(w[3], "Y"), z});
    } else if (cmd == "velocity") {
      arity(w, 3, 3, "velocity PATH VX VY");
      GameObject& o = needObject(e.world(), w[1]);
      const std::string err = setBodyVelocity(o, {toFloat(w[2], "VX"), toFloat(w[3], "VY")});
      if (!err.empty()) fail(err);
    } else if (cmd == "input") {
      if (w.size() < 2) fail("usage: input axis V | touch PHASE [DX DY] | accel X Y Z | key K down|up");
      const std::string& what = w[1];
      if (what == "axis") {
        arity(w, 2, 2, "input axis V");
        app_.scripted.setAxis(toFloat(w[2], "V"));
      } else if (what == "touch") {
        arity(w, 2, 4, "input touch PHASE [DX DY]");
        if (w[2] == "none") {
          app_.scripted.setTouchNone();
        } else {
          const TouchPhase phase = touchPhase(w[2]);
          Vec2 d;
          if (phase == TouchPhase::Moved) {
            if (w.size() != 5) fail("usage: input touch moved DX DY");
            d = {toFloat(w[3], "DX"), toFloat(w[4], "DY")};
          }
          app_.scripted.setTouch(phase, d);
        }
      } else if (what == "accel") {
        arity(w, 4, 4, "input accel X Y Z");
        app_.scripted.setAcceleration({toFloat(w[2], "X"), toFloat(w[3], "Y"), toFloat(w[4], "Z")});
      } else if (what == "key") {
        arity(w, 3, 3, "input key K down|up");
        Key k;
        if (!keyFromName(w[2], k)) fail("a key is 1..6, left, right, space or escape, not '" + w[2] + "'");
        if (w[3] != "down" && w[3] != "up") fail("a key goes down or up");
        app_.scripted.setKey(k, w[3] == "down");
      } else {
        fail("input takes axis, touch, accel or key, not '" + what + "'");
      }
    } else if (cmd == "ads") {
      arity(w, 2, 3, "ads SETTING VALUE");
      const std::string err = configureAds(app_, w);
      if (!err.empty()) fail(err);
    } else if (cmd == "log") {
      arity(w, 0, 0, "log");
      body.key("lines").beginArray();
      for (const LogLine& l : e.log().take())
        body.beginObject().key("level").str(logLevelName(l.level)).key("text").str(l.text).endObject();
      body.endArray();
    } else if (cmd == "screenshot") {
      arity(w, 1, 1, "screenshot FILE");
      const std::string err = takeScreenshot(app_, w[1]);
      if (!err.empty()) fail(err);
      body.key("file").str(w[1]);
    } else {
      fail("unknown command '" + cmd + "'");
    }
  } catch (const CommandError& err) {
    json.boolean(false).key("error").str(err.text).endObject();
    return json.text();
  } catch (const std::exception& ex) {
    json.boolean(false).key("error").str(std::string("the command failed: ") + ex.what()).endObject();
    return json.text();
  }
  json.boolean(true);
  if (!body.text().empty()) json.raw(body.text());
  json.endObject();
  return json.text();
}

int Driver::run(std::istream& in, std::ostream& out) {
  std::string line;
  bool quit = false;
  while (!quit && std::getline(in, line)) {
    out << execute(line, quit) << '\n';
    out.flush();
  }
  return 0;
}

}  // namespace sky
