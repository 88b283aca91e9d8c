/*
 * Answers text commands that inspect and steer a running game. run reads a line, execute splits it
 * into words and looks up the first in the commands table, and the handler found there works on
 * the shared App and adds its results to a JSON body. A handler refuses by calling fail, whose
 * exception execute turns into the error reply. What one command sets, such as the scripted input
 * or the bot, stays in App for the commands after it, and the frame command is what steps the
 * game.
 */
#include "app/driver.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

#include "app/app_loop.h"
#include "app/json.h"
#include "app/services.h"
#include "app/signals.h"
#include "engine/core/object_path.h"
#include "engine/platform/compat.h"
#include "engine/store/store_format.h"

namespace sky {

namespace {

using Words = std::vector<std::string>;

// Carries a refusal from any depth of a handler up to execute. It does not derive from
// std::exception, so execute catches it separately and sends its text without the "the command
// failed" prefix.
struct CommandError {
  std::string text;
};

// Being noreturn lets functions such as toBool and touchPhase end in a call to it without a return
// statement.
[[noreturn]] void fail(std::string text) { throw CommandError{std::move(text)}; }

// Floats beyond this are refused: its square, like the product of two such values, still fits in a
// float (about 3.4e38), so lengths and speeds derived from them stay finite; no position, speed,
// force or score a tool sensibly sets comes near it.
constexpr float kMaxMagnitude = 1e18f;
constexpr int kMaxScreenSide = 16384;

// from_chars stops at the first character it cannot use, so the end pointer is compared as well:
// "12x" reads 12 but stops short and is refused. An empty word, a leading plus sign or space, and
// a value too large for an int are refused too.
int toInt(const std::string& s, const char* what) {
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size())
    fail(std::string(what) + " must be a whole number, not '" + s + "'");
  return v;
}

float toFloat(const std::string& s, const char* what) {
  float v = 0;
  auto r = floatFromChars(s.data(), s.data() + s.size(), v);
  // The comparison is negated so that NaN, which compares false with everything, is refused along
  // with infinity and values such as 1e19.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(std::fabs(v) <= kMaxMagnitude))
    fail(std::string(what) + " must be a number from -1e18 to 1e18 that a float can hold, not '" + s + "'");
  return v;
}

// Takes any finite double, without the magnitude limit of toFloat. The frame command reads DT with
// it and checks the sign itself.
double toDouble(const std::string& s, const char* what) {
  double v = 0;
  auto r = floatFromChars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
    fail(std::string(what) + " must be a finite number, not '" + s + "'");
  return v;
}

bool toBool(const std::string& s) {
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  fail("a bool is true or false, not '" + s + "'");
}

// min and max count the words after the command itself: "move P 1 2" is four words and three
// arguments. The subtraction is unsigned, so w must hold at least one word; execute refuses an
// empty line before any handler runs.
void arity(const Words& w, size_t min, size_t max, const char* usage) {
  if (w.size() - 1 < min || w.size() - 1 > max) fail(std::string("usage: ") + usage);
}

// The object at an indexed path (inactive too); nullptr when nothing is there, an error when the
// path is malformed.
GameObject* findObject(World& world, const std::string& path) {
  PathLookup found = resolveIndexedPath(world, path);
  if (!found.error.empty()) fail(found.error);
  return found.object;
}

// For commands that can do nothing without the object. The get command calls findObject instead,
// because there a missing object is an answer and not an error.
GameObject& needObject(World& world, const std::string& path) {
  GameObject* o = findObject(world, path);
  if (!o) fail("no object at path '" + path + "'");
  return *o;
}

// Writes every field of a component as JSON members.
class JsonFields final : public Describer {
 public:
  // Both references are borrowed, so the Json and the PathNamer must outlive this describer.
  // writeComponent keeps it on the stack for one component.
  JsonFields(Json& j, PathNamer& n) : json(j), names(n) {}
  void field(const char* n, bool& v) override { json.key(n).boolean(v); }
  void field(const char* n, int& v) override { json.key(n).num(v); }
  void field(const char* n, float& v) override { json.key(n).num(v); }
  void field(const char* n, std::string& v) override { json.key(n).str(v); }
  void field(const char* n, Vec3& v) override {
    json.key(n).beginArray().num(v.x).num(v.y).num(v.z).endArray();
  }
  void value(const char* n, const FieldValue& v) override {
    json.key(n);
    writeFieldValue(json, v, names);
  }
  Json& json;
  PathNamer& names;
};

// Writes one named scalar field from text. The text is checked before the field is written, so a
// refused value leaves the field as it was.
class FieldSetter final : public Describer {
 public:
  // describe calls the overload that fits each field's type, and that choice picks the parser: the
  // text "1" becomes true in a bool, 1 in an int and the text itself in a string.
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
    if (!match(n)) return;
    // The string may be written out again in a JSON reply, and JSON text has to be UTF-8.
    if (!isUtf8(text_)) fail("the text for '" + name_ + "' is not UTF-8");
    v = text_;
  }
  void field(const char* n, Vec3&) override {
    if (match(n)) fail("field '" + name_ + "' is a position: use move");
  }
  void value(const char* n, const FieldValue&) override {
    if (match(n)) fail("field '" + name_ + "' is a reference, list or asset and cannot be set");
  }
  bool found = false;

 private:
  // Once a field has matched, the rest of the walk is ignored, so with two fields of one name only
  // the first is written. found is set before the text is parsed, but a refusal throws, so
  // setCommand never reads it after a failed write.
  bool match(const char* n) {
    if (found || name_ != n) return false;
    found = true;
    return true;
  }
  std::string name_, text_;
};

// A behaviour's fields go into a nested object, where a field that happens to be called "type" or
// "fields" cannot collide with the members written here. Other components put their fields right
// beside "type".
void writeComponent(Json& json, Component& c, PathNamer& names) {
  json.beginObject().key("type").str(c.typeName());
  JsonFields fields(json, names);
  if (c.isBehaviour()) {
    json.key("fields").beginObject();
    c.describe(fields);
    json.endObject();
  } else {
    c.describe(fields);
  }
  json.endObject();
}

// Writes bare members without braces around them, because execute splices the body into the
// reply's own object. Children are given by name only, while each component is written out with
// its fields.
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
  PathNamer names;
  for (auto& c : o.components()) writeComponent(json, *c, names);
  json.endArray();
}

// Lists the objects that pick accepts, in the order of the world's walk. When none match, the
// reply holds an empty array and is still a success.
void writePaths(Json& json, World& world, const std::function<bool(GameObject&)>& pick) {
  PathNamer names;
  json.key("paths").beginArray();
  world.forEach([&](GameObject& o) {
    if (pick(o)) json.str(names.path(o));
  });
  json.endArray();
}

// ---- commands: each checks all its words before it changes anything ----

void screenCommand(App& app, const Words& w, Json&) {
  // Not a case for arity, whose range from two to six arguments would also let three, four or five
  // through.
  if (w.size() != 3 && w.size() != 7) fail("usage: screen W H [X Y SW SH]");
  const int width = toInt(w[1], "W"), height = toInt(w[2], "H");
  if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide)
    fail("the screen size must be between 1 and 16384 pixels");
  std::optional<std::array<float, 4>> safe;
  if (w.size() == 7) {
    const std::array<float, 4> a{toFloat(w[3], "X"), toFloat(w[4], "Y"), toFloat(w[5], "SW"),
                                 toFloat(w[6], "SH")};
    // On a 1080 by 1920 screen, an area at 0, 100 of size 1080 by 1820 just fits, as 100 + 1820 is
    // 1920. A width or height of zero passes.
    if (a[0] < 0 || a[1] < 0 || a[2] < 0 || a[3] < 0 || a[0] + a[2] > float(width) ||
        a[1] + a[3] > float(height))
      fail("the safe area must lie inside the screen");
    safe = a;
  }
  app.screenWidth = width;
  app.screenHeight = height;
  // When only W and H were given, safe is empty and this clears an area set by an earlier command.
  app.safeArea = safe;
}

void platformCommand(App& app, const Words& w, Json&) {
  arity(w, 1, 1, "platform desktop|windows-desktop|phone");
  PlatformKind kind = PlatformKind::Desktop;
  if (!platformFromName(w[1], kind))
    fail("a platform is desktop, windows-desktop or phone, not '" + w[1] + "'");
  app.platform = kind;
}

void languageCommand(App& app, const Words& w, Json&) {
  arity(w, 1, 1, "language NAME");
  app.language = languageFromName(w[1]);
}

// N is read as a long long and cut to its low 32 bits, so negative and large numbers are taken
// too: -1 seeds with 4294967295, and 4294967296 seeds with 0.
void seedCommand(App& app, const Words& w, Json&) {
  arity(w, 1, 1, "seed N");
  long long v = 0;
  auto r = std::from_chars(w[1].data(), w[1].data() + w[1].size(), v);
  if (r.ec != std::errc() || r.ptr != w[1].data() + w[1].size()) fail("N must be a whole number");
  app.engine->random().setSeed(uint32_t(v));
}

void loadCommand(App& app, const Words& w, Json& body) {
  arity(w, 1, 1, "load N");
  const int index = toInt(w[1], "N");
  // Checked here: loading applies the next-load settings before it looks for the scene.
  if (!app.engine->scenes().has(index)) fail("there is no scene with build index " + std::to_string(index));
  const std::string err = app.load(index);
  if (!err.empty()) fail(err);
  body.key("scene").num(app.engine->activeScene());
}

// "frame 3 0.5" hands the engine half a second three times; without arguments it is one step of a
// sixtieth. K may be 0, which steps nothing and just reports the time and scene.
void frameCommand(App& app, const Words& w, Json& body) {
  arity(w, 0, 2, "frame [K] [DT]");
  const int k = w.size() > 1 ? toInt(w[1], "K") : 1;
  const double dt = w.size() > 2 ? toDouble(w[2], "DT") : 1.0 / 60.0;
  if (k < 0 || k > 10'000'000) fail("K must be between 0 and 10000000");
  if (dt < 0) fail("DT must not be negative");
  Engine& e = *app.engine;
  FixedClock clock(dt);
  // The loop lives for this command only. With a null input neither its constructor nor its
  // destructor touches the engine's source, so the scripted input or the bot stays plugged in. The
  // result of step is not needed, as a FixedClock does not run out.
  AppLoop loop(e, clock, nullptr);  // on the input the driver set
  for (int i = 0; i < k; ++i) loop.step();
  body.key("frames").num(k).key("time").num(float(e.time().time)).key("timescale").num(e.time().timeScale());
  body.key("scene").num(e.activeScene());
}

void callCommand(App& app, const Words& w, Json&) {
  arity(w, 2, 2, "call PATH HANDLER");
  GameObject& o = needObject(app.engine->world(), w[1]);
  // Looked up first so that a misspelt handler gets a different error from one that exists but
  // cannot be called at the moment.
  if (!findHandler(o, w[2], true)) fail("no behaviour on '" + w[1] + "' has a handler named '" + w[2] + "'");
  // As a button would: an inactive object or a disabled behaviour receives nothing.
  if (!HandlerBinding{ObjectRef(o), w[2]}.invoke())
    fail("'" + w[1] + "' is inactive or its behaviour disabled: the handler '" + w[2] + "' was not called");
}

// Serves both commands, told apart by w[0]. Only the matching parser runs, and it throws before
// the store is reached: "set-int K 1.5" is refused and leaves the stored value alone.
void setStoreCommand(App& app, const Words& w, Json&) {
  arity(w, 2, 2, "set-int KEY V / set-float KEY V");
  const bool stored = w[0] == "set-int" ? app.engine->store().setInt(w[1], toInt(w[2], "V"))
                                        : app.engine->store().setFloat(w[1], toFloat(w[2], "V"));
  if (!stored)
    fail("the settings file cannot take this key: keys are at most " + std::to_string(kMaxStoreKeyBytes) +
         " bytes, and the file at most " + std::to_string(kMaxStoreFileBytes) + " bytes");
}

// The default is parsed before the store is asked, so a malformed D is refused even when the key
// has a value. Without D the default is 0.
void getStoreCommand(App& app, const Words& w, Json& body) {
  arity(w, 1, 2, "get-int KEY [D] / get-float KEY [D]");
  const Store& store = app.engine->store();
  if (w[0] == "get-int")
    body.key("value").num(store.getInt(w[1], w.size() > 2 ? toInt(w[2], "D") : 0));
  else
    body.key("value").num(store.getFloat(w[1], w.size() > 2 ? toFloat(w[2], "D") : 0.0f));
}

// A well-formed path with nothing there succeeds with "exists" false, so a tool can poll for an
// object. A malformed path is still an error.
void getCommand(App& app, const Words& w, Json& body) {
  arity(w, 1, 1, "get PATH");
  if (GameObject* o = findObject(app.engine->world(), w[1]))
    writeObject(body, *o);
  else
    body.key("exists").boolean(false);
}

void findCommand(App& app, const Words& w, Json& body) {
  arity(w, 1, 1, "find TAG");
  writePaths(body, app.engine->world(), [&](GameObject& o) { return o.tag() == w[1]; });
}

void withCommand(App& app, const Words& w, Json& body) {
  arity(w, 1, 1, "with CLASS");
  // The class name must match exactly. The first matching component settles it, so an object that
  // carries two of the class is listed once.
  writePaths(body, app.engine->world(), [&](GameObject& o) {
    for (auto& c : o.components())
      if (w[1] == c->typeName()) return true;
    return false;
  });
}

void countCommand(App& app, const Words& w, Json& body) {
  arity(w, 0, 0, "count");
  body.key("count").num(static_cast<long long>(app.engine->world().count()));
}

void setCommand(App& app, const Words& w, Json&) {
  arity(w, 3, 3, "set PATH CLASS.FIELD V");
  GameObject& o = needObject(app.engine->world(), w[1]);
  // Split at the first dot: "Player.lastScore" gives the class Player and the field lastScore. Any
  // later dot stays in the field name.
  const size_t dot = w[2].find('.');
  if (dot == std::string::npos) fail("name the field as CLASS.FIELD");
  const std::string cls = w[2].substr(0, dot), field = w[2].substr(dot + 1);
  Component* target = nullptr;
  // Takes the first component of the class, so a second one of the same class on the object cannot
  // be reached by this command.
  for (auto& c : o.components())
    if (cls == c->typeName()) {
      target = c.get();
      break;
    }
  if (!target) fail("'" + w[1] + "' carries no " + cls);
  FieldSetter setter(field, w[3]);
  // The write happens inside describe, through the reference the matching overload receives. Bad
  // text leaves by exception, so found is false below only when no field had the name.
  target->describe(setter);
  if (!setter.found) fail(cls + " has no field '" + field + "'");
}

void moveCommand(App& app, const Words& w, Json&) {
  arity(w, 3, 4, "move PATH X Y [Z]");
  GameObject& o = needObject(app.engine->world(), w[1]);
  const float x = toFloat(w[2], "X"), y = toFloat(w[3], "Y");
  // Without Z the object keeps its present depth.
  const float z = w.size() > 4 ? toFloat(w[4], "Z") : o.transform().position().z;
  o.transform().setPosition({x, y, z});
}

void velocityCommand(App& app, const Words& w, Json&) {
  arity(w, 3, 3, "velocity PATH VX VY");
  GameObject& o = needObject(app.engine->world(), w[1]);
  const std::string err = setBodyVelocity(o, {toFloat(w[2], "VX"), toFloat(w[3], "VY")});
  if (!err.empty()) fail(err);
}

// Knows nothing of "none", which touchCommand handles itself, as it does "moved" with its two
// numbers, before it comes here.
TouchPhase touchPhase(const std::string& s) {
  if (s == "began") return TouchPhase::Began;
  if (s == "moved") return TouchPhase::Moved;
  if (s == "stationary") return TouchPhase::Stationary;
  if (s == "ended") return TouchPhase::Ended;
  fail("a touch phase is none, began, moved, stationary or ended, not '" + s + "'");
}

// w still starts with "input touch", so the phase is w[2] and the movement w[3] and w[4]. "input
// touch moved 3 4" has four arguments by arity's count. Three pass arity as well, but the size
// tests below refuse them for every phase.
void touchCommand(ScriptedInput& input, const Words& w) {
  arity(w, 2, 4, "input touch PHASE [DX DY]");
  if (w[2] == "moved") {
    if (w.size() != 5) fail("usage: input touch moved DX DY");
    input.setTouch(TouchPhase::Moved, {toFloat(w[3], "DX"), toFloat(w[4], "DY")});
    return;
  }
  if (w.size() != 3) fail("only a moved touch takes DX DY");
  if (w[2] == "none")
    input.setTouchNone();
  else
    input.setTouch(touchPhase(w[2]));
}

// Changes only the state of the scripted input and runs no frame. The object is app.scripted even
// while the bot is on, since the bot was built with a pointer to it.
void inputCommand(App& app, const Words& w, Json&) {
  if (w.size() < 2) fail("usage: input axis V | touch PHASE [DX DY] | accel X Y Z | key K down|up");
  ScriptedInput& input = app.scripted;
  const std::string& what = w[1];
  if (what == "axis") {
    arity(w, 2, 2, "input axis V");
    input.setAxis(toFloat(w[2], "V"));
  } else if (what == "touch") {
    touchCommand(input, w);
  } else if (what == "accel") {
    arity(w, 4, 4, "input accel X Y Z");
    input.setAcceleration({toFloat(w[2], "X"), toFloat(w[3], "Y"), toFloat(w[4], "Z")});
  } else if (what == "key") {
    arity(w, 3, 3, "input key K down|up");
    Key k = Key::Space;
    if (!keyFromName(w[2], k)) fail("a key is 1..6, left, right, space or escape, not '" + w[2] + "'");
    if (w[3] != "down" && w[3] != "up") fail("a key goes down or up");
    input.setKey(k, w[3] == "down");
  } else {
    fail("input takes axis, touch, accel or key, not '" + what + "'");
  }
}

// Hands over all the words, the command name included. configureAds judges what they mean, and any
// text it returns becomes the error.
void adsCommand(App& app, const Words& w, Json&) {
  arity(w, 2, 3,
        "ads default-ready true|false | ready PLACEMENT true|false | finish failed|skipped|finished");
  const std::string err = configureAds(app, w);
  if (!err.empty()) fail(err);
}

void botCommand(App& app, const Words& w, Json& body) {
  arity(w, 1, 1, "bot on|off");
  if (w[1] != "on" && w[1] != "off") fail("bot takes on or off, not '" + w[1] + "'");
  Engine& e = *app.engine;
  // Asking for the state it is already in changes nothing, so a second "on" keeps the present bot
  // instead of replacing it while the engine points at it.
  if (w[1] == "on" && !app.bot) {
    app.bot = std::make_unique<bot::BotInput>(e, &app.scripted);
    e.input().setSource(app.bot.get());
  } else if (w[1] == "off" && app.bot) {
    // Unplugged before the reset, or the engine would be left with a pointer to a destroyed bot.
    e.input().setSource(&app.scripted);
    app.bot.reset();
  }
  body.key("bot").boolean(app.bot != nullptr);
}

void logCommand(App& app, const Words& w, Json& body) {
  arity(w, 0, 0, "log");
  body.key("lines").beginArray();
  for (const LogLine& l : app.engine->log().take())
    body.beginObject().key("level").str(logLevelName(l.level)).key("text").str(l.text).endObject();
  body.endArray();
}

void screenshotCommand(App& app, const Words& w, Json& body) {
  arity(w, 1, 1, "screenshot FILE");
  const std::string err = takeScreenshot(app, w[1]);
  if (!err.empty()) fail(err);
  body.key("file").str(w[1]);
}

using Command = void (*)(App&, const Words&, Json&);

// Built on the first call and kept. Where two names share a handler, it reads w[0] to tell them
// apart. "quit" is not in the table because a handler has no access to the quit flag; execute
// deals with it directly.
const std::map<std::string, Command, std::less<>>& commands() {
  static const std::map<std::string, Command, std::less<>> table = {
      {"screen", screenCommand},
      {"platform", platformCommand},
      {"language", languageCommand},
      {"seed", seedCommand},
      {"load", loadCommand},
      {"frame", frameCommand},
      {"call", callCommand},
      {"set-int", setStoreCommand},
      {"set-float", setStoreCommand},
      {"get-int", getStoreCommand},
      {"get-float", getStoreCommand},
      {"get", getCommand},
      {"find", findCommand},
      {"with", withCommand},
      {"count", countCommand},
      {"set", setCommand},
      {"move", moveCommand},
      {"velocity", velocityCommand},
      {"input", inputCommand},
      {"ads", adsCommand},
      {"bot", botCommand},
      {"log", logCommand},
      {"screenshot", screenshotCommand},
  };
  return table;
}

}  // namespace

// Quotes may open and close inside a word, so a"b c"d is the single word ab cd. A carriage return
// separates words like a space, which lets lines that end in CR LF through. On failure words may
// hold those split off before the open quote.
bool splitCommand(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a backslash escapes only a quote or another backslash; before any other
      // character it is kept as it is, so "a\b" stays three characters long.
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
        word += line[++i];
      else if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == '"') {
      // inWord is set here too, so that a pair of quotes with nothing between them gives an empty
      // word instead of none. That is how the set command can be given an empty string.
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string holds an unspecified value, so it is cleared before the next word is
      // built in it.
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

// The "ok" key is written before the outcome is known and gets its value at the end. Results
// gather in a separate body that is joined only on success, so a handler that fails after writing
// some of them leaves none in the reply.
std::string Driver::execute(const std::string& line, bool& quit) {
  Json json;
  json.beginObject().key("ok");
  Json body;  // results, appended after "ok": true
  try {
    Words w;
    std::string error;
    if (!splitCommand(line, w, error)) fail(error);
    if (w.empty()) fail("empty command");
    if (w[0] == "quit") {
      arity(w, 0, 0, "quit");
      // The command still gets its reply: run writes it and tests the flag only before reading
      // another line.
      quit = true;
    } else if (auto it = commands().find(w[0]); it != commands().end()) {
      it->second(app_, w, body);
    } else {
      fail("unknown command '" + w[0] + "'");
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

namespace {

// Reads the next line into `line` but keeps at most kMaxLineBytes of it: false at the end of input,
// `tooLong` set when the line was longer (the rest of it is skipped, not kept).
bool readLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    // Kept as an int, since a char could not tell the byte 255 from the end of input.
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // Reading straight from the buffer does not update the stream's state, so the end is
      // recorded by hand.
      in.setstate(std::ios::eofbit);
      // A last line without a newline still counts: its text is returned now, and the next call
      // finds the end with nothing read and returns false.
      return !line.empty() || tooLong;
    }
    if (c == '\n') return true;
    // A line of exactly 65536 bytes is accepted; one byte more sets tooLong, and the loop goes on
    // to the newline so that the next command starts cleanly.
    if (line.size() < Driver::kMaxLineBytes)
      line.push_back(char(c));
    else
      tooLong = true;
  }
}

}  // namespace

int Driver::run(std::istream& in, std::ostream& out) {
  // A save is on disk, and the other copies' keys are read, before the command that made it answers.
  app_.engine->store().setSynchronous(true);
  std::string line;
  bool quit = false, tooLong = false;
  // Both ways of stopping are tested before the read, so a quit does not wait for one more line.
  while (!quit && !quitSignal() && readLine(in, line, tooLong)) {
    if (tooLong) {
      Json json;  // the line is not echoed back
      json.beginObject().key("ok").boolean(false);
      json.key("error")
          .str("the command is longer than " + std::to_string(kMaxLineBytes) + " bytes")
          .endObject();
      out << json.text() << '\n';
    } else {
      out << execute(line, quit) << '\n';
    }
    // A tool that waits for each reply before it sends the next command would hang if the reply
    // stayed in a buffer.
    out.flush();
  }
  return 0;
}

}  // namespace sky
