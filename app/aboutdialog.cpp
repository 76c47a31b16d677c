/*
 * Shows the emulator's version, the firmware's name and the documentation folder. The constructor
 * sets icon, text and window flags; SetDetails can replace the text later.
 */
#include "aboutdialog.h"

#include "ui_aboutdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>

aboutDialog::aboutDialog(QWidget* parent) : QDialog(parent), ui(new Ui::aboutDialog)
{
    ui->setupUi(this);
    // "KV-9 Ultra.ico" is looked for in the working directory, then where it
    // is installed; without it the box carries the application's icon.
    if (windowIcon().availableSizes().isEmpty()) {
        const QString installed = DataFolder() + QStringLiteral("/KV-9 Ultra.ico");
        if (QFile::exists(installed))
            setWindowIcon(QIcon(installed));
    }
    // Tested again instead of using an else, so an installed file that yields no icon sizes also
    // falls back.
    if (windowIcon().availableSizes().isEmpty())
        setWindowIcon(QApplication::windowIcon());
    SetDetails(tr("built-in"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
}

aboutDialog::~aboutDialog()
{
    // Runs on deletion, not on closing: a dialog that is closed but kept leaves the parent's state
    // alone.
    if (QWidget* owner = parentWidget())
        owner->setEnabled(true);
    delete ui;
}

QString aboutDialog::DocumentationFolder()
{
    return QStringLiteral(KV9_DOC_DIR);
}

QString aboutDialog::DataFolder()
{
    return QStringLiteral(KV9_DATA_DIR);
}

void aboutDialog::SetDetails(const QString& firmware)
{
    // The three values are filled in by one arg() call, so a "%1" inside the firmware's name is
    // not replaced.
    ui->label->setText(tr("KELVARO KV-9 Ultra Emulator %1\nFirmware: %2\nLicence: see copyright "
                          "in the documentation\nDocumentation: %3")
                           .arg(QCoreApplication::applicationVersion(), firmware,
                                QDir::toNativeSeparators(DocumentationFolder())));
}

void aboutDialog::on_pushButton_clicked()
{
    close();
}
