#include "shell/OrvixView.h"

#include "engine/EngineHandle.h"
#include "engine/KeldaMap.h"
#include "shell/PageDirectory.h"
#include "widgets/UserPrompts.h"

#include <QResizeEvent>

COrvixView::COrvixView(QString programFolder, EngineFactory factory, CommandTable& commands,
                       QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), factory_(std::move(factory)),
      commands_(commands)
{
    setFocusPolicy(Qt::StrongFocus);
    PublishPage(PageRole::MapView, this);
}

COrvixView::~COrvixView()
{
    if (GetEngine() == engine_)
        SetEngine(nullptr);
}

void COrvixView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    if (size.isEmpty() || (size.width() == lastWidth && size.height() == lastHeight))
        return;
    lastWidth = size.width();
    lastHeight = size.height();
    if (engineWidget_)
        engineWidget_->setGeometry(rect());
    // Qt gives a widget a size only once it is laid out, so the engine is
    // always created here, on the first non-empty size, with the welcome.
    if (!engineCreated)
        CreateEngine();
}

void COrvixView::CreateEngine()
{
    const EngineControl control = factory_ ? factory_(this) : EngineControl{};
    if (!control.widget || !control.engine) {
        delete control.widget;
        Prompts().Message(QStringLiteral("初始化KeldaMap控件失败!"),
                          UserPrompts::Icon::Exclamation);
        return;
    }
    engineWidget_ = control.widget;
    engine_ = control.engine;
    engineWidget_->setObjectName(QStringLiteral("KeldaMap%1").arg(kEngineControlId));
    engineWidget_->setGeometry(rect());
    engineWidget_->show();
    engineCreated = true;
    engine_->SetVehicleBitmap(programFolder_ + QStringLiteral("Arrow.bmp"));
    engine_->ShowVehicle(1);
    SetEngine(engine_);
    engine_->Speak(QStringLiteral("欢迎使用导航控件!"), 0);
    emit EngineReady(engine_);
}
