#ifndef HANZISPELL_HANZISPELLC_H
#define HANZISPELL_HANZISPELLC_H

#include "hanzispell/HanziSpellExport.h"

/*
 * The plain C interface of the HanziSpell library, for clients in any language or built with
 * any compiler (the C++ class ties its clients to the library's C++ ABI).
 */

#ifdef __cplusplus
extern "C" {
#endif

/* Room for the longest spelling and its terminating NUL. */
#define CKD_SPELL_RESULT_CAPACITY 258

/*
 * Spells textLength bytes of GBK text as CKD_SpellBasedChineseCharacter's
 * ParseSpellBasedChineseCharacter does (mode 0: initials, any other mode: syllables) and
 * returns the length of the spelling. The spelling and a terminating NUL are written to
 * result only when they fit in resultCapacity bytes, which CKD_SPELL_RESULT_CAPACITY always
 * does; a smaller buffer can be sized from the length returned. An empty text spells nothing,
 * returns 0 and leaves result as it was, as the member leaves its result.
 * Returns -1, writing nothing, when a length is negative or a pointer needed is null.
 */
HANZISPELL_API int CKD_ParseSpellBasedChineseCharacter(const char* text, int textLength,
                                                       char* result, int resultCapacity, long mode);

#ifdef __cplusplus
}
#endif

#endif
