/*
 * Keeps the shared engine pointer in one file-local variable, with no lock and no ownership.
 */
#include "engine/EngineHandle.h"

namespace {
CKeldaMap* g_engine = nullptr;
}

CKeldaMap* GetEngine()
{
    return g_engine;
}

void SetEngine(CKeldaMap* engine)
{
    g_engine = engine;
}
