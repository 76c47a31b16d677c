/*
 * Gives one label a spoken value computed on demand, and gives buttons spoken names. MakeDisplay
 * marks the label with a dynamic property and files its callback in a table keyed by the object;
 * Qt calls Factory, which answers a marked widget with a DisplayInterface, and that looks the
 * callback up again at each request for the value. DisplayChanged reads the same table to announce
 * a change.
 */
#include "Accessibility.h"

#include "KeyLegends.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <QPointer>

namespace accessibility {

namespace {

const char kDisplayProperty[] = "kv9Display";

QHash<const QObject*, std::function<QString()>>& Values()
{
    static QHash<const QObject*, std::function<QString()>> values;
    return values;
}

// The display: a static text with a value.
class DisplayInterface : public QAccessibleWidget
{
public:
    explicit DisplayInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            // A label with no entry, or with an empty function, answers an empty value.
            const auto value = Values().constFind(object());
            return value != Values().constEnd() && *value ? (*value)() : QString();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->property(kDisplayProperty).toBool())
        return new DisplayInterface(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void MakeDisplay(QLabel* lcd, std::function<QString()> value)
{
    // The static's initializer runs once, so further displays do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
    lcd->setProperty(kDisplayProperty, true);
    lcd->setAccessibleName(QObject::tr("KV-9 Ultra display"));
    Values().insert(lcd, std::move(value));
    // Drops the entry with its label; a later object at the same address would otherwise find the
    // old callback.
    QObject::connect(lcd, &QObject::destroyed, [](QObject* gone) { Values().remove(gone); });
}

void DisplayChanged(QLabel* lcd)
{
    if (!lcd || !QAccessible::isActive())
        return;
    const auto value = Values().constFind(lcd);
    if (value == Values().constEnd() || !*value)
        return;
    QAccessibleValueChangeEvent event(lcd, (*value)());
    QAccessible::updateAccessibility(&event);
}

void NameKey(QAbstractButton* key, int code)
{
    const QStringList lines = keylegend::Functions(code).split('\n');
    const QString first = lines.value(0);
    // "x²: squares the operand before it": the legend, then what it does.
    const int colon = first.indexOf(QStringLiteral(": "));
    // A first line without ": " becomes the name whole and adds nothing to the description.
    const QString name = colon > 0 ? first.left(colon) : first;
    QStringList description;
    if (colon > 0)
        description << first.mid(colon + 2);
    description += lines.mid(1);
    key->setAccessibleName(name);
    key->setAccessibleDescription(description.join(QStringLiteral("; ")));
}

} // namespace accessibility
