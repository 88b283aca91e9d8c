#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/text.h"

namespace sky {

/// The interface's other texts, in the same four languages as S_M_Language's table (1 French,
/// 2 English, 3 Spanish, 4 German): titles, buttons and notes that no menu field names.
namespace texts {

/// The language the screens speak now: the stored one, or before any is stored the device's
/// (anything else counts as English), as S_M_Language picks it.
int currentLanguage(Engine& engine);
/// The text under `key` in language `number`; the English one for a number outside 1..4, and
/// the key itself for a key the table does not have (so a missing entry shows, and tests see it).
std::string of(std::string_view key, int number);
/// The same in the language the screens speak now.
std::string of(Engine& engine, std::string_view key);
/// `text` with each "{}" replaced by `value`.
std::string with(std::string text, std::string_view value);
/// Whether the table has `key`.
bool has(std::string_view key);
/// Every key of the table, in its order.
std::vector<std::string_view> keys();

}  // namespace texts

/// Keeps its own text in the language the screens speak: written on start and again whenever
/// the stored language changes.
class C_LocalisedText : public Behaviour {
  SKY_COMPONENT(C_LocalisedText)
 public:
  SKY_FIELD(std::string, key);  // an entry of the texts table

  void onStart() override;
  void onFrame() override;
  void check(std::vector<std::string>& errors) const override;

 private:
  void write();
  int shown_ = 0;  // the language written last
};

/// Puts `key`'s text on `text` and keeps it in the screens' language.
Text& localise(Text& text, std::string key);

}  // namespace sky
