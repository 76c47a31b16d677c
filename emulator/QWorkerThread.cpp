#include "QWorkerThread.h"

QWorkerThread::QWorkerThread(QObject* parent) : QThread(parent) {}

// Destroying a thread object while its thread runs would end the process, so
// the owner makes the loop end first; this wait is the last guard.
QWorkerThread::~QWorkerThread()
{
    wait();
}

void QWorkerThread::run()
{
    if (callback)
        callback(userData); // the result is not used
}
