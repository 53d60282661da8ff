// The C interface over CKD_SpellBasedChineseCharacter.
#include "hanzispell/HanziSpellC.h"
#include "hanzispell/SpellBasedChineseCharacter.h"

#include <cstring>
#include <string>

int CKD_ParseSpellBasedChineseCharacter(const char* text, int textLength, char* result,
                                        int resultCapacity, long mode)
{
    if (textLength < 0 || resultCapacity < 0 || (textLength > 0 && !text) ||
        (resultCapacity > 0 && !result)) {
        return -1;
    }
    if (textLength == 0) {
        return 0;
    }
    // No exception may cross into a C caller; the only one possible is running out of memory.
    try {
        std::string spelled;
        CKD_SpellBasedChineseCharacter().ParseSpellBasedChineseCharacter(
            std::string(text, static_cast<std::size_t>(textLength)), spelled, mode);
        const int length = static_cast<int>(spelled.size());
        if (length < resultCapacity) {
            std::memcpy(result, spelled.data(), spelled.size());
            result[length] = '\0';
        }
        return length;
    } catch (...) {
        return -1;
    }
}
