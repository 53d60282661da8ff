#pragma once

// Pinyin initials of a place name for first-letter search, spelled by the HanziSpell library.

#include <string>

namespace osmimport {

// UTF-8 text in GBK; characters GBK lacks are left out.
std::string Utf8ToGbk(const std::string& utf8);

// Upper-case first letters of the syllables of a UTF-8 name, ASCII letters upper-cased and
// digits kept, everything else dropped: "北大东门" gives "BDDM".
std::string PinyinInitialsOf(const std::string& utf8);

} // namespace osmimport
