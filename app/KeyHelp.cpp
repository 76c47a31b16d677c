/*
 * Composes the user's texts about the keys from the shared key tables. Nothing is stored between
 * calls: the key code and the layout passed in decide the result, so a caller has to ask again
 * after the layout changes. Tooltip puts the legend before PcKeysLine's text, while HelpHtml walks
 * the tables itself and escapes what it takes from them.
 */
#include "KeyHelp.h"

#include "KeyLegends.h"
#include "KeyTable.h"
#include "KeyText.h"

#include <QCoreApplication>
#include <QStringList>

namespace keyhelp {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("keyhelp", text);
}

// The first line is there in either case: kSub, which has no row in the Classic table, gives "No
// PC key in the Classic map". The typed names follow only for the PC map, and only if the key has
// some.
QString PcKeysLine(int code, keymap::Layout layout)
{
    const QString pcKeys = keymap::PcKeysOf(layout, code);
    QString line = pcKeys.isEmpty() ? Tr("No PC key in the %1 map").arg(keymap::Name(layout))
                                    : Tr("PC key: %1").arg(pcKeys);
    if (layout == keymap::Layout::PC) {
        const QStringList names = keymap::NamesOf(code);
        if (!names.isEmpty())
            line += "\n" + Tr("Typed as: %1").arg(names.join(QStringLiteral("  ")));
    }
    return line;
}

} // namespace

QString Tooltip(int code, keymap::Layout layout)
{
    return keylegend::Functions(code) + "\n" + PcKeysLine(code, layout);
}

QString CapCaption(int code, keymap::Layout layout)
{
    // The first matching row wins, so the table's order picks the caption: kEqu in the PC map
    // shows "Return", not "Enter" or "=".
    for (const keymap::tPcKey& key : keymap::Table(layout))
        if (key.code == code) {
            // " arrow" is six characters, so "Left arrow" becomes "Left".
            const QString label = QString::fromUtf8(key.label);
            // The arrows by their sign, the others as named.
            if (label.endsWith(QLatin1String(" arrow")))
                return label.left(label.size() - 6);
            return label;
        }
    return QString();
}

QString HelpHtml(keymap::Layout layout, const QList<QPair<QString, QString>>& shortcuts)
{
    QString html;
    html += "<h2>" + Tr("Typing") + "</h2><p>" +
            Tr("The key map in use is %1 (the context menu's Key map changes it). In the PC map "
               "expressions type as written: the names below become their keys, letters typed "
               "in a row are gathered until they form a name (shown below the LCD; Backspace "
               "or Esc take them back), and a letter that starts no name types its key at once. "
               "Paste types the same names. Hold Ctrl to see each key's PC key on the faceplate.")
                .arg(keymap::Name(layout)) +
            "</p>";

    html += "<h3>" + Tr("Names typed in the PC map and by Paste") +
            "</h3><table border=1 "
            "cellpadding=3 cellspacing=0><tr><th>" +
            Tr("Typed") + "</th><th>" + Tr("Keys") + "</th></tr>";
    for (const keytext::tName& name : keytext::Names()) {
        QStringList pressed;
        // kNull marks an unused slot in a name's key list and is not shown.
        for (int code : name.keys)
            if (code != keys::kNull)
                pressed << QString::fromLatin1(keys::Entry(code).name);
        html += "<tr><td><code>" + QString::fromUtf8(name.text).toHtmlEscaped() +
                "</code></td><td>" + pressed.join(' ').toHtmlEscaped() + "</td></tr>";
    }
    html += "</table>";

    html += "<h3>" + Tr("The calculator's keys") +
            "</h3><table border=1 cellpadding=3 "
            "cellspacing=0><tr><th>" +
            Tr("Key") + "</th><th>" + Tr("Functions") + "</th><th>" +
            Tr("PC key (%1 map)").arg(keymap::Name(layout)) + "</th></tr>";
    for (int code = keys::kFirstKey; code <= keys::kLastKey; ++code) {
        // Each line is escaped before the joining, so the "<br>" put between them stays markup.
        // The first line fills the Key column, the SHIFT and ALPHA lines the Functions column.
        QStringList lines = keylegend::Functions(code).split('\n');
        for (QString& line : lines)
            line = line.toHtmlEscaped();
        const QString pcKeys = keymap::PcKeysOf(layout, code);
        html +=
            "<tr><td>" + lines.value(0) + "</td><td>" + lines.mid(1).join("<br>") + "</td><td>" +
            (pcKeys.isEmpty() ? QStringLiteral("\u2013") : pcKeys.toHtmlEscaped()) + "</td></tr>";
    }
    html += "</table>";

    html += "<h3>" + Tr("Shortcuts") + "</h3><table border=1 cellpadding=3 cellspacing=0>";
    // A pair holds the text first and the keys second; the row shows them the other way round.
    for (const auto& shortcut : shortcuts)
        html += "<tr><td>" + shortcut.second.toHtmlEscaped() + "</td><td>" +
                shortcut.first.toHtmlEscaped() + "</td></tr>";
    html += "</table>";
    return html;
}

} // namespace keyhelp
