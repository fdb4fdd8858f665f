#pragma once
#include "core/platform/ScanFile.h"
#include "core/platform/Scanner.h"
#include <QMetaType>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

Q_DECLARE_METATYPE(Scanner::ScanResult)

// Runs one scan into a PDF off the window's thread. The window hears how far it is and how it
// ended through signals; cancel() stops it at the next block the scanner sends.
class ScanRunner : public QObject {
    Q_OBJECT
public:
    explicit ScanRunner(QObject* parent = nullptr);
    ~ScanRunner() override;   // cancels and waits for a scan still running

    void start(const Scanner::Settings& settings, ScanFile::Compression c, const QString& tiffPath, const QString& pdfPath);
    void cancel();
    bool running() const;
    void wait();

signals:
    void progress(int page, int percent);
    void finished(const Scanner::ScanResult& result);

private:
    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
