/*
 * Wraps each Qt event delivery in an AfxInputDelivery that lives until QApplication::notify()
 * returns.
 */
#include "afx/ui/qt_application.h"

#include "afx/ui/event_bridge.h"

AfxQtApplication::AfxQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool AfxQtApplication::notify(QObject* pReceiver, QEvent* pEvent) {
    AfxInputDelivery delivery(pEvent);
    return QApplication::notify(pReceiver, pEvent);
}
