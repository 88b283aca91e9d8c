/*
 * Supplies interface texts in four languages from one constant table and keeps on-screen texts in
 * step with the chosen language. Lookups by key scan the table, and the language number, from 1 to
 * 4, selects the column one below it. C_LocalisedText remembers the number it last wrote and
 * compares it each frame with currentLanguage, so a change in the store reaches the screen without
 * any notification.
 */
#include "game/menus/texts.h"

#include "game/common/keys.h"

namespace sky {
namespace texts {

namespace {

// One key with its four translations; language n sits at index n - 1. Each row needs all four
// texts, since a missing one would be a null pointer, from which of() cannot build a string.
struct Entry {
  const char* key;
  const char* text[4];  // French, English, Spanish, German
};

// Written as a native reader expects them, accents included. "{}" stands for a number.
const Entry kEntries[] = {
    {"game_name", {"SKYHOP", "SKYHOP", "SKYHOP", "SKYHOP"}},
    // The pause card.
    {"paused", {"PAUSE", "PAUSED", "PAUSA", "PAUSE"}},
    {"resume", {"REPRENDRE", "RESUME", "SEGUIR", "WEITER"}},
    {"menu", {"MENU", "MENU", "MENÚ", "MENÜ"}},
    // The end of a run.
    {"retry", {"REJOUER", "RETRY", "REINTENTAR", "NOCHMAL"}},
    {"score", {"SCORE", "SCORE", "PUNTOS", "PUNKTE"}},
    {"best", {"RECORD", "BEST", "RÉCORD", "REKORD"}},
    {"new_best", {"NOUVEAU RECORD !", "NEW BEST!", "¡NUEVO RÉCORD!", "NEUER REKORD!"}},
    {"first_best", {"PREMIER RECORD !", "FIRST BEST!", "¡PRIMER RÉCORD!", "ERSTER REKORD!"}},
    {"watch", {"VOIR", "WATCH", "VER", "ANSEHEN"}},
    // The tutorial.
    {"how_to_play", {"COMMENT JOUER", "HOW TO PLAY", "CÓMO JUGAR", "ANLEITUNG"}},
    {"tip_bounce",
     {"Rebondissez plus haut sur les plateformes et les ressorts",
      "Land on platforms and springs to bounce higher",
      "Aterriza en plataformas y muelles para saltar más alto",
      "Landen Sie auf Plattformen und Federn, um höher zu springen"}},
    {"tip_hazards",
     {"Scies, flammes et carapaces à pointes mettent fin à la partie",
      "Saws, flames and spiky shells end the run",
      "Sierras, llamas y caparazones con pinchos acaban la partida",
      "Sägen, Flammen und Stachelpanzer beenden den Lauf"}},
    {"tip_coins",
     {"Prenez les pièces et les bonus, sautez sur les ennemis",
      "Grab coins and power-ups, stomp enemies from above",
      "Coge monedas y potenciadores, pisa a los enemigos",
      "Sammeln Sie Münzen und Extras, springen Sie auf Gegner"}},
    {"got_it", {"COMPRIS !", "GOT IT!", "¡ENTENDIDO!", "ALLES KLAR!"}},
    // The shop.
    {"skin_name", {"Personnage {}", "Character {}", "Personaje {}", "Figur {}"}},
    {"power_1", {"Chapeau-hélice", "Propeller hat", "Gorro hélice", "Propellerhut"}},
    {"power_2", {"Bouclier", "Shield", "Escudo", "Schild"}},
    {"power_3", {"Fusée", "Rocket", "Cohete", "Rakete"}},
    {"level_of_ten", {"Niveau {}/10", "Level {}/10", "Nivel {}/10", "Stufe {}/10"}},
    {"too_few_coins",
     {"Pas assez de pièces", "Not enough coins", "No tienes suficientes monedas", "Nicht genug Münzen"}},
    // The settings.
    {"touchpad", {"PAVÉ TACTILE", "TOUCHPAD", "PANEL TÁCTIL", "TOUCHPAD"}},
    {"no_accelerometer",
     {"Pas d'accéléromètre sur cet appareil", "This device has no accelerometer",
      "Este dispositivo no tiene acelerómetro", "Kein Beschleunigungssensor vorhanden"}},
    {"credits_team", {"L'équipe de Skyhop", "The Skyhop team", "El equipo de Skyhop", "Das Skyhop-Team"}},
    {"credits_font",
     {"Police : DejaVu Sans", "Font: DejaVu Sans", "Fuente: DejaVu Sans", "Schrift: DejaVu Sans"}},
    // Leaving the game.
    {"quit_question", {"Quitter le jeu ?", "Quit the game?", "¿Salir del juego?", "Spiel beenden?"}},
    // A phone held on its side.
    {"turn_phone",
     {"Tournez votre téléphone à la verticale", "Turn your phone upright", "Pon el móvil en vertical",
      "Halten Sie das Telefon aufrecht"}},
};

// A linear scan that returns the first match, so a repeated key would hide the later row. The
// pointer refers to the constant table and stays valid while the program runs.
const Entry* find(std::string_view key) {
  for (const Entry& e : kEntries)
    if (key == e.key) return &e;
  return nullptr;
}

constexpr int kEnglish = 2;

}  // namespace

int currentLanguage(Engine& engine) {
  // A stored value counts only within 1..4. With 0 or 7 stored, a German device gives 4 and a
  // device in a language not listed below gives 2.
  const int stored = engine.store().getInt(keys::kLanguage, 0);
  if (stored >= 1 && stored <= 4) return stored;
  switch (engine.device().language()) {
    case Language::French:
      return 1;
    case Language::Spanish:
      return 3;
    case Language::German:
      return 4;
    default:
      return kEnglish;
  }
}

std::string of(std::string_view key, int number) {
  const Entry* e = find(key);
  if (!e) return std::string(key);
  // Guards the index below: number 3 reads text[2], while 0 or 5 becomes 2 and reads text[1].
  if (number < 1 || number > 4) number = kEnglish;
  return e->text[number - 1];
}

std::string of(Engine& engine, std::string_view key) { return of(key, currentLanguage(engine)); }

std::string with(std::string text, std::string_view value) {
  // The search resumes after the inserted value, so a value that itself contains "{}" is not
  // expanded again and the loop ends. For "Level {}/10" and "7" the match is at 6, the next search
  // starts at 7 and the result is "Level 7/10".
  for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + value.size()))
    text.replace(at, 2, value);
  return text;
}

bool has(std::string_view key) { return find(key) != nullptr; }

std::vector<std::string_view> keys() {
  std::vector<std::string_view> out;
  for (const Entry& e : kEntries) out.push_back(e.key);
  return out;
}

}  // namespace texts

void C_LocalisedText::check(std::vector<std::string>& errors) const {
  if (!texts::has(key)) errors.push_back(gameObject().path() + ": C_LocalisedText has no text '" + key + "'");
  if (!gameObject().get<Text>()) errors.push_back(gameObject().path() + ": C_LocalisedText needs a Text");
}

void C_LocalisedText::onStart() { write(); }

// The menu's language buttons store a new language; the texts follow on the next frame.
void C_LocalisedText::onFrame() {
  if (texts::currentLanguage(engine()) != shown_) write();
}

// Records the language even when the object has no Text, so onFrame does not try again until the
// language changes.
void C_LocalisedText::write() {
  shown_ = texts::currentLanguage(engine());
  if (Text* t = gameObject().get<Text>()) t->text = texts::of(key, shown_);
}

Text& localise(Text& text, std::string key) {
  // Written at once, so the text is right before the component's onStart runs. This must come
  // before the next statement, which moves the key away.
  text.text = texts::of(text.gameObject().engine(), key);
  text.gameObject().add<C_LocalisedText>().key = std::move(key);
  return text;
}

}  // namespace sky
