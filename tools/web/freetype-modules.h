/* Forced into every FreeType file of the browser build: the game draws one TrueType font, so only
   the modules that font needs are linked (the others cost download). */
#define FT_CONFIG_MODULES_H "freetype-module-list.h"
