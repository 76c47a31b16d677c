// The about box: the product name and version, the firmware, the licence
// and the documentation's place, and an OK button. The main
// window disables itself before opening it; the box enables its parent again
// when it is destroyed.
#pragma once

#include <QDialog>

namespace Ui {
class aboutDialog;
}

class aboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit aboutDialog(QWidget* parent);
    ~aboutDialog() override;

    // The product line, then the program image the calculator runs
    // (`firmware`), the licence and where the documentation is installed.
    void SetDetails(const QString& firmware);

    // Where the documentation and the program's data (the icon) are
    // installed.
    static QString DocumentationFolder();
    static QString DataFolder();

private slots:
    void on_pushButton_clicked();

private:
    Ui::aboutDialog* ui;
};
