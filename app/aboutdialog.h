// The about box: the product name and version, and an OK button. The main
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

private slots:
    void on_pushButton_clicked();

private:
    Ui::aboutDialog* ui;
};
