#pragma once

#include <QApplication>

// The Qt application of the framework; AfxWinInit makes it, and a program that makes its own
// makes this one. Each delivery of an input event passes notify(), which opens the delivery's
// record for the event bridge (see AfxInputDelivery): the bridge needs it to tell Qt's offers of
// one event to parent widgets from a new event, so windows refuse to work without it.
class AfxQtApplication : public QApplication {
public:
    AfxQtApplication(int& argc, char** argv);
    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};
