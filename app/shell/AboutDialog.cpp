/*
 * Builds a fixed box of title, version text and one OK button, all parented to the dialog so that
 * Qt deletes them with it.
 */
#include "shell/AboutDialog.h"

#include "widgets/FadeOut.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 Orvix2009"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<h2>Orvix2009 车载导航系统</h2>"), this);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("版本 2009.1\n"
                                                "地图、路径规划、语音导航、地点查询与地图更新。\n"
                                                "示例地图数据来源见程序目录中的 NOTICE。"),
                                 this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    // OK goes to the fade helper instead of accept(), with Accepted handed over as the result;
    // Escape still takes QDialog's own reject path.
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { FadeOutAndClose(this, kAboutFadeMs, QDialog::Accepted); });
}
