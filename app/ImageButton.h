// A key of the calculator: a button that shows the part of the faceplate
// under it and nothing else. Key events pass through to the main window, so
// the PC keyboard drives the keys even while a button holds the focus.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

class ImageButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent);
    ~ImageButton() override;

    void SetPixmap(const QPixmap& pixmap);
    const QPixmap& Pixmap() const { return m_pixmap; }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
