/*
 * Builds a speller on the heap, spells one two-character GBK text as syllables and prints "bei
 * jing ".
 */
#include <hanzispell/SpellBasedChineseCharacter.h>
#include <iostream>
#include <memory>
#include <string>

int main()
{
    const std::unique_ptr<CKD_SpellBasedChineseCharacter> speller =
        std::make_unique<CKD_SpellBasedChineseCharacter>();
    std::string result;
    speller->ParseSpellBasedChineseCharacter("\xB1\xB1\xBE\xA9", result, 1); // 北京
    std::cout << result;
    return 0;
}
