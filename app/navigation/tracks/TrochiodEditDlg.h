#pragma once

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>

class ColourSwatch;
class QLineEdit;

// The track edit dialog "历史轨迹编辑": the track's name and its colour as red,
// green and blue boxes (each a whole number 0..255), a swatch of the colour
// and "更多颜色" for the system colour chooser. Both buttons fade the dialog
// out before it closes; "确定" with a refused colour entry keeps it open.
class CTrochiodEditDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxComponent = 255;

    CTrochiodEditDlg(const QString& name, int red, int green, int blue, QWidget* parent = nullptr);

    QString Name() const { return name_; }
    int Red() const { return red_; }
    int Green() const { return green_; }
    int Blue() const { return blue_; }

    // Runs the colour chooser from `initial`; nothing when it is cancelled.
    // The default is the system's modal chooser. Tests script the choice.
    using ColourChooser = std::function<std::optional<QColor>(const QColor& initial)>;
    void SetColourChooser(ColourChooser chooser);

public slots:
    void reject() override;

private:
    // Reads the boxes into the values; a refused colour entry is reported
    // with the standard validation message, gets the focus back and stops
    // the reading there.
    bool ReadBoxes();
    // Redraws the swatch and writes the values back into the boxes.
    void ShowColour();
    void OnColourEdited();
    void OnMoreColours();
    void OnOk();

    QLineEdit* nameBox_;
    QLineEdit* colourBoxes_[3];
    ColourSwatch* swatch_;
    QString name_;
    int red_;
    int green_;
    int blue_;
    ColourChooser chooser_;
};
