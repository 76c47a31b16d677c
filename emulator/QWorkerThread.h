// The worker thread of the machine: a thread that runs one callback, the
// machine loop, with its argument, and finishes when the callback returns.
// The same object is started again by every start of the machine loop.
#pragma once

#include <QThread>

#include <cstdint>

class QWorkerThread : public QThread
{
    Q_OBJECT

public:
    using Callback = int32_t (*)(void* userData);

    explicit QWorkerThread(QObject* parent = nullptr);
    ~QWorkerThread() override;

    // The loop to run and its argument; set before start().
    void SetCallback(Callback loop, void* data)
    {
        callback = loop;
        userData = data;
    }
    Callback GetCallback() const { return callback; }
    void* GetUserData() const { return userData; }

protected:
    void run() override;

private:
    Callback callback = nullptr;
    void* userData = nullptr;
};
