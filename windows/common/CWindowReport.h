#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>

class QPainter;

// The printed report of the trace, timeslot and statistics windows: a head
// row with the title and "V&K Lumetra", a line, the section heading
// ("Settings" unless the window names another) with the date,
// the window's setting rows, the plot in a 4:3 box and the logo centred at
// the bottom, within margins of 20 mm and 15 mm.
struct CWindowReport
{
    // A setting row: a label at 5 mm, its value at 25 mm, a text at the
    // right edge and a heading at the left edge; any of them may be empty.
    struct Row
    {
        Row(const QString& sLabelText = QString(), const QString& sValueText = QString(),
            const QString& sRightText = QString(), const QString& sLeftText = QString())
            : sLabel(sLabelText), sValue(sValueText), sRight(sRightText), sLeft(sLeftText)
        {
        }

        QString sLabel;
        QString sValue;
        QString sRight;
        QString sLeft;
    };

    // The sensor as the window knows it, never asked of a device that a
    // worker may be driving: type and serial number, and the firmware that
    // the sensor reported at its last connection (empty while none is known).
    struct Sensor
    {
        QString sType;
        QString sSerial;
        QString sFirmware;
    };

    // The setting row sLabel with sValue and the sensor's type and serial
    // number at the right, then its firmware row ("FW %1").
    static QList<Row> sensorRows(const QString& sLabel, const QString& sValue, const Sensor& cSensor);
    // The rows that the trace windows' printouts begin with: the averaging
    // with the sensor's rows and the heading "Trigger".
    static QList<Row> traceSensorRows(const QString& sAveraging, const Sensor& cSensor);
    // The trigger's level (dBm), hysteresis (dB), holdoff and dropout (s,
    // printed in us), in the shortest general format.
    static QList<Row> triggerRows(double dLevel, double dHysteresis, double dHoldoff, double dDropout);

    QString sTitle;
    QString sSection = QStringLiteral("Settings");
    QList<Row> lstRows;
    QImage cPlot;

    // Draws the page on a painter whose device rectangle is cPagePx, a page
    // of cPageMm millimetres. The plot box starts two rows below the last
    // setting row.
    void render(QPainter& cPainter, const QRect& cPagePx, const QSizeF& cPageMm) const;
    // The 4:3 plot box of a page, as render() draws it.
    QRect plotBox(const QRect& cPagePx, const QSizeF& cPageMm, int iRowHeight) const;
};
