#include "aboutdialog.h"

#include "ui_aboutdialog.h"

#include <QApplication>

aboutDialog::aboutDialog(QWidget* parent) : QDialog(parent), ui(new Ui::aboutDialog)
{
    ui->setupUi(this);
    // "KV-9 Ultra.ico" is looked for in the working directory; started from
    // a desktop menu the box carries the application's icon instead.
    if (windowIcon().availableSizes().isEmpty())
        setWindowIcon(QApplication::windowIcon());
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
}

aboutDialog::~aboutDialog()
{
    if (QWidget* owner = parentWidget())
        owner->setEnabled(true);
    delete ui;
}

void aboutDialog::on_pushButton_clicked()
{
    close();
}
