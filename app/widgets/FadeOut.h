#pragma once

class QDialog;
class QDialogButtonBox;

// Fades a modal dialog out from full opacity over `milliseconds`, then ends it
// with `result`. The dialog stays responsive to nothing else meanwhile; a
// second call while fading is ignored.
void FadeOutAndClose(QDialog* dialog, int milliseconds, int result);

// The program's fade times: the About box and the other modal dialogs.
constexpr int kAboutFadeMs = 500;
constexpr int kDialogFadeMs = 1000;

// Every later fade takes `milliseconds` instead of the time asked for; a negative
// value restores the asked-for times. Tests set a short time.
void SetFadeTimeOverride(int milliseconds);

// The "确定" and "取消" buttons of a modal dialog: each fades the dialog out over
// kDialogFadeMs, then ends it accepted or rejected.
QDialogButtonBox* FadingOkCancelButtons(QDialog* dialog);
