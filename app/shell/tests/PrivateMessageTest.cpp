#include "shell/PrivateMessage.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

namespace {
class Receiver : public QObject
{
public:
    std::vector<std::tuple<int, qintptr, qintptr>> received;

    bool event(QEvent* e) override
    {
        if (const PrivateMessage* m = AsPrivateMessage(e)) {
            received.emplace_back(m->Message(), m->WParam(), m->LParam());
            return true;
        }
        return QObject::event(e);
    }
};
} // namespace

TEST(PrivateMessage, SentAtOncePostedLater)
{
    Receiver receiver;
    SendPrivateMessage(&receiver, WM_ROUTELINE_SAVED, 3);
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0], std::make_tuple(0x423, qintptr(3), qintptr(0)));

    PostPrivateMessage(&receiver, WM_GPS_FIX);
    EXPECT_EQ(receiver.received.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(std::get<0>(receiver.received[1]), 0x41F);

    SendPrivateMessage(nullptr, WM_GPS_FIX); // no target: nothing happens
}
