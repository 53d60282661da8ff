#pragma once

class CKeldaMap;

// The one global engine handle: a non-owning reference to the engine control,
// published by the view when the control exists. nullptr until then.
CKeldaMap* GetEngine();
void SetEngine(CKeldaMap* engine);
