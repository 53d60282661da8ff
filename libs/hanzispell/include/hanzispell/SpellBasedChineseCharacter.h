#pragma once

#include "hanzispell/HanziSpellExport.h"

#include <string>

// Writes GBK-encoded Chinese text in pinyin, without tones, for first-letter search of
// place names and addresses. Every Chinese character becomes its one syllable as place names
// read it (or that syllable's first letter), except in the few place names whose characters
// read otherwise than alone (重庆 chong qing, 厦门 xia men), which are spelled as wholes;
// ASCII letters and digits are kept as they are; all other bytes are dropped. The object
// holds no state: one may serve any number of calls.
class HANZISPELL_API CKD_SpellBasedChineseCharacter
{
public:
    CKD_SpellBasedChineseCharacter();
    CKD_SpellBasedChineseCharacter(const CKD_SpellBasedChineseCharacter& other);
    CKD_SpellBasedChineseCharacter& operator=(const CKD_SpellBasedChineseCharacter& other);
    virtual ~CKD_SpellBasedChineseCharacter();

    // Spells text (GBK bytes) into result: with mode 0 the initial letter of each syllable,
    // with any other mode the whole syllable (u-umlaut written v), each item followed by one
    // space: "\xD6\xD0\xB9\xFA" "A1" (zhongguo A1) gives "z g A 1 " in mode 0 and
    // "zhong guo A 1 " otherwise.
    //
    // An empty text leaves result as it was; any other text replaces it. An initial, letter
    // or digit is appended only while result is shorter than 256 bytes, a whole syllable only
    // while result plus the syllable is. So result never exceeds 257 bytes, and a later,
    // shorter item may still fit after a longer one was dropped.
    //
    // Two bytes form one character when the first is 0x81 or above and the second 0x40 or
    // above; such a pair without a syllable, or with a 0xFF byte, spells nothing.
    void ParseSpellBasedChineseCharacter(std::string text, std::string& result, long mode) const;
};
