/*
 * Edits a track's name and its red, green and blue components, with a swatch showing the colour.
 * The members hold the values: ReadBoxes carries text from the boxes into them, and ShowColour
 * carries the colour back out to swatch and boxes. Typing in a colour box runs both in turn, the
 * colour chooser only the second, and OK only the first before closing. Accepting and rejecting
 * both end in the same fade.
 */
#include "navigation/tracks/TrochiodEditDlg.h"

#include "widgets/FadeOut.h"
#include "widgets/UserPrompts.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// The colour patch below the colour boxes.
class ColourSwatch : public QWidget
{
public:
    // A plain widget has no size hint, so without a minimum the layout could squeeze the patch to
    // nothing.
    explicit ColourSwatch(QWidget* parent) : QWidget(parent) { setMinimumSize(120, 24); }

    void SetColour(const QColor& colour)
    {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
    }

private:
    // Invalid until the first SetColour, which the dialog's constructor reaches through
    // ShowColour.
    QColor colour_;
};

namespace {

// The order red, green, blue must match the value arrays in ReadBoxes and ShowColour, which use
// the same index.
const char* const kBoxNames[3] = {"red", "green", "blue"};
const char* const kBoxLabels[3] = {"R", "G", "B"};

// The framework's standard messages for a refused whole-number entry.
const char* const kNotAnInteger = "请输入一个整数。";
const char* const kOutOfRange = "请输入一个介于 0 和 255 之间的整数。";

} // namespace

CTrochiodEditDlg::CTrochiodEditDlg(const QString& name, int red, int green, int blue,
                                   QWidget* parent)
    : QDialog(parent), nameBox_(new QLineEdit(this)), swatch_(new ColourSwatch(this)), name_(name),
      red_(red), green_(green), blue_(blue)
{
    setWindowTitle(QStringLiteral("历史轨迹编辑"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("名称："), this));
    nameRow->addWidget(nameBox_, 1);
    nameBox_->setObjectName(QStringLiteral("name"));
    nameBox_->setText(name_);

    auto* colourGroup = new QGroupBox(QStringLiteral("颜色"), this);
    auto* colourGrid = new QGridLayout(colourGroup);
    // Label i goes in column 2i and its box in 2i + 1. Blue, with i = 2, ends in column 5, hence
    // the span of 6 for the swatch and the button below.
    for (int i = 0; i < 3; ++i) {
        colourBoxes_[i] = new QLineEdit(colourGroup);
        colourBoxes_[i]->setObjectName(QLatin1String(kBoxNames[i]));
        colourGrid->addWidget(new QLabel(QLatin1String(kBoxLabels[i]), colourGroup), 0, 2 * i);
        colourGrid->addWidget(colourBoxes_[i], 0, 2 * i + 1);
    }
    swatch_->setObjectName(QStringLiteral("swatch"));
    colourGrid->addWidget(swatch_, 1, 0, 1, 6);
    auto* moreColours = new QPushButton(QStringLiteral("更多颜色"), colourGroup);
    colourGrid->addWidget(moreColours, 2, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(colourGroup);
    layout->addLayout(buttons);

    ShowColour();
    // The user's edits only: writing the values back edits nothing.
    for (QLineEdit* box : colourBoxes_)
        connect(box, &QLineEdit::textEdited, this, &CTrochiodEditDlg::OnColourEdited);
    connect(moreColours, &QPushButton::clicked, this, &CTrochiodEditDlg::OnMoreColours);
    connect(ok, &QPushButton::clicked, this, &CTrochiodEditDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &CTrochiodEditDlg::reject);
}

void CTrochiodEditDlg::SetColourChooser(ColourChooser chooser)
{
    chooser_ = std::move(chooser);
}

// Stops at the first refused box, so there is one message at a time. Components before it are
// already stored: with 12, 300 and 5 in the boxes, red becomes 12 while green and blue keep their
// old values.
bool CTrochiodEditDlg::ReadBoxes()
{
    name_ = nameBox_->text();
    int* const values[3] = {&red_, &green_, &blue_};
    for (int i = 0; i < 3; ++i) {
        bool whole = false;
        // Surrounding spaces are allowed, but an empty box fails the conversion and counts as not
        // an integer. Base 10 makes "010" ten and not octal eight.
        const int value = colourBoxes_[i]->text().trimmed().toInt(&whole, 10);
        if (!whole || value < 0 || value > kMaxComponent) {
            Prompts().Message(QString::fromUtf8(whole ? kOutOfRange : kNotAnInteger),
                              UserPrompts::Icon::Exclamation);
            // With the refused text focused and selected, the next key typed replaces it.
            colourBoxes_[i]->setFocus();
            colourBoxes_[i]->selectAll();
            return false;
        }
        *values[i] = value;
    }
    return true;
}

void CTrochiodEditDlg::ShowColour()
{
    swatch_->SetColour(QColor(red_, green_, blue_));
    const int values[3] = {red_, green_, blue_};
    for (int i = 0; i < 3; ++i) {
        const QString text = QString::number(values[i]);
        // Setting the text moves the cursor to the end, so a box that already reads right is left
        // alone while the user types in it. "007" does differ from "7" and is rewritten.
        if (colourBoxes_[i]->text() != text)
            colourBoxes_[i]->setText(text);
    }
}

// All three boxes are read, not just the edited one. After a refusal the swatch keeps the colour
// it last showed.
void CTrochiodEditDlg::OnColourEdited()
{
    if (ReadBoxes())
        ShowColour();
}

void CTrochiodEditDlg::OnMoreColours()
{
    // The colour dialog returns an invalid colour when cancelled, which becomes an empty result
    // like that of a chooser declining. Both start from black, not from the current colour.
    const std::optional<QColor> chosen =
        chooser_ ? chooser_(Qt::black) : [this]() -> std::optional<QColor> {
        const QColor colour = QColorDialog::getColor(Qt::black, this);
        return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
    }();
    if (!chosen)
        return;
    // The boxes aren't read first, so a refused entry still standing in one is simply overwritten
    // by the chosen colour.
    red_ = chosen->red();
    green_ = chosen->green();
    blue_ = chosen->blue();
    ShowColour();
}

void CTrochiodEditDlg::OnOk()
{
    // A refused entry keeps the dialog open: no component outside 0..255
    // may leave it.
    if (!ReadBoxes())
        return;
    // ReadBoxes has just stored name and colour, so the caller finds the final values once exec
    // returns.
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Accepted);
}

// QDialog also sends Escape and the window's close button through reject, so they fade out just as
// the cancel button does.
void CTrochiodEditDlg::reject()
{
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Rejected);
}
