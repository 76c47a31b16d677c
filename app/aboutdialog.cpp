#include "aboutdialog.h"

#include "ui_aboutdialog.h"

aboutDialog::aboutDialog(QWidget* parent) : QDialog(parent), ui(new Ui::aboutDialog)
{
    ui->setupUi(this);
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
