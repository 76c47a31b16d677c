#include "ImageButton.h"

#include <QPainter>

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {}

ImageButton::~ImageButton() = default;

void ImageButton::SetPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

QSize ImageButton::sizeHint() const
{
    return m_pixmap.size();
}

// QWidget's handlers, not the button's: the key goes on to the main window,
// and Space never clicks a focused key.
void ImageButton::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void ImageButton::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}

void ImageButton::enterEvent(QEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}
