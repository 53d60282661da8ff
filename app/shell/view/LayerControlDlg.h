#pragma once

#include <QDialog>

class CKeldaMap;
class QComboBox;
class QPushButton;
class QTableWidget;

// Dialog 224 "图层控制": the engine's layers, group by group. "显示" and
// "隐藏" switch the selected layer at once; OK commits every group and fades
// out; closing the dialog otherwise commits nothing but keeps the switches.
class CLayerControlDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kListWidth = 320;

    explicit CLayerControlDlg(CKeldaMap& engine, QWidget* parent = nullptr);

    // The group whose layers the list holds.
    int shownGroup = 0;

    QComboBox* Groups() const { return groups_; }
    QTableWidget* Layers() const { return layers_; }
    QPushButton* ShowButton() const { return show_; }
    QPushButton* HideButton() const { return hide_; }
    QPushButton* OkButton() const { return ok_; }

    // The combo box's selection ended.
    void ChooseGroup();
    // A row of the list was clicked or selected: the buttons offer the other
    // state of its layer; with no row both are off.
    void ClickList();
    void ShowLayer() { SwitchSelectedLayer(true); }
    void HideLayer() { SwitchSelectedLayer(false); }
    void Ok();

private:
    void FillList(int group);
    void SwitchSelectedLayer(bool visible);
    void OfferOtherState(bool visible);
    int SelectedGroup() const;
    int SelectedRow() const;

    CKeldaMap& engine_;
    QComboBox* groups_;
    QTableWidget* layers_;
    QPushButton* show_;
    QPushButton* hide_;
    QPushButton* ok_;
};
