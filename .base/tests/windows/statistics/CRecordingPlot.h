/*
 * Replaces the real statistics plot in tests of the window around it. The setters store their
 * argument in public fields, or append it to a list where the sequence matters, and a test reads
 * these after driving the window. Painting on the screen and printing through PaintToObj share one
 * draw(), which takes its points from the last setData and its horizontal range from setXMin and
 * setXMax. No setter asks for a repaint, so new data show at the next paint event.
 */
#pragma once

#include "CStatisticsPlot.h"

#include <QFile>
#include <QPainter>
#include <QPaintEvent>
#include <QSettings>
#include <QTextStream>

#include <cmath>

// A statistics plot that keeps what the window told it and draws the last
// distribution as a curve, dark on the screen and black on white in its
// print colours.
class CRecordingPlot : public CStatisticsPlot
{
public:
    explicit CRecordingPlot(QWidget* pParent) : CStatisticsPlot(pParent) {}

    void configureMenuBar(QMenuBar*) override { bMenu = true; }
    void setData(const QList<double>& lstProb, const QList<double>& lstLevels, double dAvgW) override
    {
        lstProbabilities = lstProb;
        lstLevel = lstLevels;
        dAverage = dAvgW;
        ++iData;
    }
    // Serves six made-up rows: i = 2 gives the probability 0.1 and the value 8. A bad index or a
    // null pointer returns false and writes nothing, while a row marked invalid in abValid still
    // returns true with its numbers filled in.
    bool getNumericResult(int i, bool* pbValid, double* pdProb, double* pdValue) override
    {
        if (i < 0 || i > 5 || !pbValid || !pdProb || !pdValue)
            return false;
        *pbValid = abValid[i];
        *pdProb = 10.0 / std::pow(10.0, i);
        *pdValue = 10.0 - i;
        return true;
    }
    void setMode(Mode e) override { eMode = e; }
    void setXMin(double d) override { dXMin = d; }
    void setXMax(double d) override { dXMax = d; }
    void setXStep(double d) override { dXStep = d; }
    void setYMin(double d) override { dYMin = d; }
    void setYMax(double d) override { dYMax = d; }
    void setYStep(double d) override { dYStep = d; }
    void setYLin(bool b) override { bYLin = b; }
    void setYUnit(const QString& s) override { sYUnit = s; }
    void enablePkToAvMeas(bool b) override { bPkToAv = b; }
    void setXRelative(bool b) override { bXRel = b; }
    void setXRelMax(double d) override { dXRelMax = d; }
    void enableAwgnRefCurve(bool b) override { bAwgn = b; }
    // Captures and removals share one list so that their order is kept; the sign tells them apart
    // for numbers from 1 up.
    void captureRefTrace(int i) override { lstRefs << i; }
    void removeRefTrace(int i) override { lstRefs << -i; }
    void setCenterText(const QString& s, bool) override { sCenter = s; }
    void setSimulation(bool b) override { bSimulation = b; }
    // bPrint picks the palette for draw(), and the list keeps each switch, so a test can see print
    // colours turned on and off again.
    void SetHardcopyColors(bool b) override { bPrint = b; lstColours << b; }
    void PaintToObj(QPainter& cPainter, QRect& cRect) override { draw(cPainter, cRect); }
    bool save_data(const QString& sFile, const QString& sSeparator) override
    {
        QFile cFile(sFile);
        if (!cFile.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        QTextStream cOut(&cFile);
        cOut << "Pav" << sSeparator << dAverage << '\n';
        // Runs over the levels and indexes the probabilities alongside, so setData must have been
        // given lists of equal length.
        for (int i = 0; i < lstLevel.size(); ++i)
            cOut << lstLevel[i] << sSeparator << lstProbabilities[i] << '\n';
        return true;
    }
    void writeSettings(QSettings* p) override { p->setValue(QStringLiteral("StatisticsView/written"), 1); }
    void readSettings(QSettings*) override { ++iRead; }

    bool bMenu = false;
    QList<double> lstProbabilities, lstLevel;
    double dAverage = 0.0;
    int iData = 0;
    bool abValid[6] = {true, true, true, true, true, true};
    Mode eMode = CCDF;
    double dXMin = 0, dXMax = 0, dXStep = 0, dYMin = 0, dYMax = 0, dYStep = 0, dXRelMax = 0;
    bool bYLin = false, bPkToAv = false, bXRel = false, bAwgn = false, bSimulation = false, bPrint = false;
    // The text "unset" lets a test tell a unit that was not sent from one sent empty.
    QString sYUnit = QStringLiteral("unset"), sCenter;
    QList<int> lstRefs;
    QList<bool> lstColours;
    int iRead = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter cPainter(this);
        QRect cRect = rect();
        draw(cPainter, cRect);
    }

private:
    void draw(QPainter& cPainter, const QRect& cRect)
    {
        cPainter.fillRect(cRect, bPrint ? Qt::white : QColor(20, 30, 40));
        cPainter.setPen(bPrint ? Qt::black : QColor(80, 220, 120));
        const int n = lstLevel.size();
        // Starts at the second point, so an empty list or a single point draws no line.
        for (int i = 1; i < n; ++i) {
            const auto point = [&](int k) {
                // The lower bound on the width avoids a division by zero while both limits still
                // have their default 0.
                const double dX = (lstLevel[k] - dXMin) / qMax(1e-9, dXMax - dXMin);
                // Maps seven decades onto the height: 100 lands at 1 (top), 1 at 5/7 and 1e-5 at 0
                // (bottom). The clamp keeps log10 away from 0.
                const double dY = std::log10(qMax(1e-5, lstProbabilities[k])) / 7.0 + 5.0 / 7.0;
                return QPointF(cRect.left() + dX * cRect.width(), cRect.bottom() - dY * cRect.height());
            };
            cPainter.drawLine(point(i - 1), point(i));
        }
        if (bSimulation)
            cPainter.drawText(cRect, Qt::AlignCenter, QStringLiteral("SIMULATION"));
        if (!sCenter.isEmpty())
            cPainter.drawText(cRect, Qt::AlignTop | Qt::AlignHCenter, sCenter);
    }
};
