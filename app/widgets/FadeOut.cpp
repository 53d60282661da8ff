/*
 * Ends a dialog by animating its window opacity to zero and calling done() only when the animation
 * has finished, so the caller gets the result after the fade. The dialog itself carries the mark
 * that a fade is running, and one program-wide override can replace the requested duration.
 */
#include "widgets/FadeOut.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPropertyAnimation>

namespace {

// Negative means no override; 0 is a valid override and ends the fade without delay.
int fadeTimeOverride = -1;

} // namespace

void SetFadeTimeOverride(int milliseconds)
{
    fadeTimeOverride = milliseconds;
}

void FadeOutAndClose(QDialog* dialog, int milliseconds, int result)
{
    // A dialog that has never faded lacks the property, which reads as false.
    if (!dialog || dialog->property("orvixFading").toBool())
        return;
    dialog->setProperty("orvixFading", true);
    dialog->setEnabled(false);
    // The dialog owns the animation and is also the connection's context, so destroying it during
    // the fade drops both.
    auto* animation = new QPropertyAnimation(dialog, "windowOpacity", dialog);
    animation->setDuration(fadeTimeOverride >= 0 ? fadeTimeOverride : milliseconds);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    // State is restored before done(), so the same dialog object can be shown again opaque,
    // enabled and able to fade.
    QObject::connect(animation, &QPropertyAnimation::finished, dialog, [dialog, result] {
        dialog->setProperty("orvixFading", false);
        dialog->setEnabled(true);
        dialog->setWindowOpacity(1.0);
        dialog->done(result);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QDialogButtonBox* FadingOkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog,
                     [dialog] { FadeOutAndClose(dialog, kDialogFadeMs, QDialog::Accepted); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog,
                     [dialog] { FadeOutAndClose(dialog, kDialogFadeMs, QDialog::Rejected); });
    return buttons;
}
