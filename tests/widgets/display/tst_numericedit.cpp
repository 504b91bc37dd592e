/*
 * Drives a numeric line edit as a program and as a user would, through setters, keys, mouse, wheel
 * and context menu, and checks its text, value, asked value, step, tool tip and signals. A new
 * form is built and activated before each test or data row, with the focus on a second line edit
 * and a spy on the value signal. Most tests then set a mode, which fixes range, decimals and unit,
 * clear the spy so that the setup's signals do not count, act, and compare. Two notions run
 * through the tests: the value held, which the range limits, and the value asked, which can
 * outlive a narrower range.
 */
#include "QtNumericEdit.h"
#include "Tracer.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// The data tables carry these as int, a type that Qt's test data knows without registration.
enum EMode { ModeClock, ModeInteger, ModeLinVal, ModePhase, ModeTime, ModePercent, ModeDb };

// Arguments that a mode has no use for are dropped: only ModeLinVal takes the suffix and bSI, and
// ModeInteger also ignores the decimals and cuts the fractions off its limits and value.
void applyMode(QtNumericEdit &cField, int eMode, double dMin, double dMax, double dVal, int iDecimals,
               const QString &sSuffix = QString(), bool bSI = true)
{
    switch (eMode) {
    case ModeClock: cField.setModeClock(dMin, dMax, dVal, iDecimals); break;
    case ModeInteger: cField.setModeInteger((long long)dMin, (long long)dMax, (long long)dVal); break;
    case ModeLinVal: cField.setModeLinVal(dMin, dMax, dVal, iDecimals, sSuffix, bSI); break;
    case ModePhase: cField.setModePhase(dMin, dMax, dVal, iDecimals); break;
    case ModeTime: cField.setModeTime(dMin, dMax, dVal, iDecimals); break;
    case ModePercent: cField.setModePercent(dMin, dMax, dVal, iDecimals); break;
    case ModeDb: cField.setModedB(dMin, dMax, dVal, iDecimals); break;
    }
}

// Qt counts the wheel angle in eighths of a degree, so 120 is one notch of a common mouse.
// sendEvent() delivers before it returns, which lets the event live on the stack and its accepted
// flag be read right after. An event the field ignores leaves that flag false.
void sendWheel(QWidget *pWidget, int iDelta, bool *pAccepted = nullptr)
{
    const QPointF cPos(5, 5);
    QWheelEvent cEvent(cPos, pWidget->mapToGlobal(cPos.toPoint()), QPoint(), QPoint(0, iDelta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pWidget, &cEvent);
    if (pAccepted)
        *pAccepted = cEvent.isAccepted();
}

} // namespace

// A form with the field and a second widget to take the focus.
class TestNumericEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_pForm;
    // Owned by the form as its child, like m_pOther; both pointers dangle once cleanup() has
    // deleted the form.
    QtNumericEdit *m_pField = nullptr;
    QLineEdit *m_pOther = nullptr;
    // Records valueUpdated only. Tests that need askedUpdated make a spy of their own.
    std::unique_ptr<QSignalSpy> m_pSpy;

    // Focuses the field as Tab would, types the entry and finishes it with the key.
    void enter(const QString &sEntry, Qt::Key eKey)
    {
        // The field selects its whole text when it takes the focus, so the typed entry replaces
        // the text instead of being inserted into it. The field must not have the focus already,
        // or no focus event comes and nothing is selected.
        m_pField->setFocus(Qt::TabFocusReason);
        // A failed check returns from enter() only: the calling test runs on, though it is
        // recorded as failed.
        QVERIFY(m_pField->hasFocus());
        QCOMPARE(m_pField->selectedText(), m_pField->text());
        QTest::keyClicks(m_pField, sEntry);
        QTest::keyClick(m_pField, eKey);
    }

    // Puts the cursor on the digit whose place value is dStep.
    bool placeCursorForStep(double dStep)
    {
        // A text of n characters has n + 1 cursor positions, hence the <=. The first match leaves
        // both the cursor and the field's step set for the next key press; with no match the
        // cursor stays at the end of the text.
        for (int i = 0; i <= m_pField->text().size(); ++i) {
            m_pField->setCursorPosition(i);
            m_pField->setStepFromCursor();
            if (CNumericFormat::isEqual(m_pField->getStepping(), dStep))
                return true;
        }
        return false;
    }

    // The values of the signals since the spy was last cleared, in the order they were sent.
    QList<double> emitted() const
    {
        QList<double> lst;
        for (const QList<QVariant> &cArgs : *m_pSpy)
            lst << cArgs.at(0).toDouble();
        return lst;
    }

private slots:
    // QtTest calls this before each test function and, for tests with data, before each row, so no
    // state passes from one row to the next.
    void init()
    {
        m_pForm = std::make_unique<QWidget>();
        m_pOther = new QLineEdit(m_pForm.get());
        m_pField = new QtNumericEdit(m_pForm.get());
        m_pField->setObjectName("freq");
        m_pOther->setGeometry(5, 5, 200, 25);
        m_pField->setGeometry(5, 35, 200, 25);
        m_pForm->resize(210, 65);
        m_pForm->show();
        // Only a widget in the active window gets the keyboard focus; without the wait the
        // hasFocus() checks could run too early.
        QApplication::setActiveWindow(m_pForm.get());
        QVERIFY(QTest::qWaitForWindowActive(m_pForm.get()));
        // The other widget starts with the focus, so that giving it to the field later is a real
        // change with its own focus event.
        m_pOther->setFocus();
        QVERIFY(!m_pField->hasFocus());
        m_pSpy = std::make_unique<QSignalSpy>(m_pField, &QtNumericEdit::valueUpdated);
    }
    void cleanup()
    {
        // The spy goes first, while the field it is connected to still exists.
        m_pSpy.reset();
        m_pForm.reset();
    }

    void newFieldSteppingOff()
    {
        QCOMPARE(m_pField->text(), QString(" 0"));
        QCOMPARE(m_pField->getMinVal(), 0.0);
        QCOMPARE(m_pField->getMaxVal(), 100.0);
        QVERIFY(m_pField->toolTip().isEmpty());
        QCOMPARE(m_pField->focusPolicy(), Qt::WheelFocus);

        // Before a mode is set the arrow key and the wheel leave the value alone. Home goes to
        // position 0 here, whereas a field with stepping on puts the cursor behind the leading
        // space, at 1.
        m_pField->setFocus(Qt::TabFocusReason);
        m_pField->setCursorPosition(2);
        QTest::keyClick(m_pField, Qt::Key_Up);
        QTest::keyClick(m_pField, Qt::Key_Home);
        QCOMPARE(m_pField->cursorPosition(), 0); // the line edit's Home
        // Starts as true, so that the false below can only come from the event.
        bool bAccepted = true;
        sendWheel(m_pField, 120, &bAccepted);
        QVERIFY(!bAccepted);
        QCOMPARE(m_pField->getDoubleValue(), 0.0);
        QCOMPARE(m_pSpy->count(), 0);
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("step");
        // A clock field takes its step from the minimum, as the power of ten at or below it: 10
        // gives 10 and 2500 gives 1000. Minimums of 0.5 and 0 give 1. Texts of values that are not
        // negative begin with a space, where the minus sign would stand.
        QTest::newRow("clock from 10") << int(ModeClock) << 10.0 << 120e6 << 1e6 << 3 << "" << " 1 MHz" << 10.0;
        // With no decimals 2.5 kHz is shown as 3 kHz: a half rounds up.
        QTest::newRow("clock from 2500") << int(ModeClock) << 2500.0 << 1e9 << 2500.0 << 0 << "" << " 3 kHz" << 1000.0;
        QTest::newRow("clock from 0.5") << int(ModeClock) << 0.5 << 10.0 << 0.5 << 2 << "" << " 0.5 Hz" << 1.0;
        QTest::newRow("clock from 0") << int(ModeClock) << 0.0 << 10.0 << 0.0 << 2 << "" << " 0 Hz" << 1.0;
        QTest::newRow("integer") << int(ModeInteger) << 0.0 << 100000.0 << 20000.0 << 0 << "" << " 20000" << 1.0;
        // A linear field takes its step from the value, as the power of ten strictly below it:
        // 1000 gives 100, 5 gives 1, 1 gives 0.1 and 0.05 gives 0.01.
        QTest::newRow("linear 1000") << int(ModeLinVal) << 0.0 << 1e4 << 1000.0 << 1 << "W" << " 1 kW" << 100.0;
        QTest::newRow("linear 5") << int(ModeLinVal) << 0.0 << 1e4 << 5.0 << 1 << "W" << " 5 W" << 1.0;
        QTest::newRow("linear 1") << int(ModeLinVal) << 0.0 << 1e4 << 1.0 << 1 << "W" << " 1 W" << 0.1;
        QTest::newRow("linear 0.05") << int(ModeLinVal) << 0.0 << 1e4 << 0.05 << 1 << "W" << " 50 mW" << 0.01;
        // A value of 0 has no leading digit to go by, so the maximum decides: 500 gives a step of
        // 10. If that is 0 too, the step is 1.
        QTest::newRow("linear 0 takes max") << int(ModeLinVal) << 0.0 << 500.0 << 0.0 << 1 << "W" << " 0 W" << 10.0;
        QTest::newRow("linear 0 and max 0") << int(ModeLinVal) << -5.0 << 0.0 << 0.0 << 1 << "W" << " 0 W" << 1.0;
        QTest::newRow("phase") << int(ModePhase) << -180.0 << 180.0 << -90.5 << 1 << "" << QString("-90.5 ") + QChar(0xB0) << 1.0;
        QTest::newRow("time") << int(ModeTime) << 0.0 << 10.0 << 0.0025 << 3 << "" << " 2.5 ms" << 1.0;
        QTest::newRow("percent") << int(ModePercent) << 0.0 << 100.0 << 12.5 << 2 << "" << " 12.5 %" << 1.0;
        // The half in -3.25 rounds away from zero in the text, to -3.3.
        QTest::newRow("dB") << int(ModeDb) << -50.0 << 50.0 << -3.25 << 1 << "" << "-3.3 dB" << 1.0;
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, suffix);
        applyMode(*m_pField, mode, min, max, value, decimals, suffix);
        QTEST(m_pField->text(), "text");
        QTEST(m_pField->getStepping(), "step");
        QCOMPARE(m_pField->getMinVal(), min);
        QCOMPARE(m_pField->getMaxVal(), max);
    }

    void toolTipShowsRangeAndStep()
    {
        // Without a text of its own the tip starts directly with the range. A text set later goes
        // above it as a line of its own, and stays there when a new maximum rewrites the range.
        m_pField->setModeClock(10, 120e6, 1000, 0);
        QCOMPARE(m_pField->toolTip(), QString(" Min =  10 Hz\n Max =  120 MHz\n Step =  10 Hz"));
        m_pField->setToolTip("RF frequency");
        QCOMPARE(m_pField->toolTip(), QString("RF frequency\n Min =  10 Hz\n Max =  120 MHz\n Step =  10 Hz"));
        m_pField->setMaxVal(6e9);
        QCOMPARE(m_pField->toolTip(), QString("RF frequency\n Min =  10 Hz\n Max =  6 GHz\n Step =  10 Hz"));
    }

    void setValClampsAndEmitsOnce()
    {
        m_pField->setVal(150.0);
        QCOMPARE(m_pField->text(), QString(" 100"));
        // Clamped to 100 again, which is the value already held, so no second signal follows.
        m_pField->setVal(150.0);
        QCOMPARE(emitted(), QList<double>{ 100.0 });
        m_pField->setVal(-5);
        QCOMPARE(m_pField->getDoubleValue(), 0.0);
        // NaN is ignored: the value stays 0 and nothing is sent. Infinity is clamped like any
        // other value too large, which gives the third signal with 100.
        m_pField->setVal(std::numeric_limits<double>::quiet_NaN());
        m_pField->setVal(std::numeric_limits<double>::infinity());
        QCOMPARE(emitted(), (QList<double>{ 100.0, 0.0, 100.0 }));
        QCOMPARE(m_pField->text(), QString(" 100"));
    }

    void valueIsTheValueShown()
    {
        m_pField->setModeClock(0, 1e9, 0, 3);
        m_pSpy->clear();
        // The decimals count in the prefix shown: 2345.678 Hz becomes 2.346 kHz, and the field
        // then holds 2346 Hz.
        m_pField->setVal(2345.678);
        QCOMPARE(m_pField->text(), QString(" 2.346 kHz"));
        QCOMPARE(m_pField->getDoubleValue(), 2346.0);
        QCOMPARE(emitted(), QList<double>{ 2346.0 });

        m_pField->setModeLinVal(0, 10, 1, 2, "V", true);
        m_pSpy->clear();
        // Two decimals turn 1.001 into 1, the value already held, so there is no change to report.
        m_pField->setVal(1.001);
        QCOMPARE(m_pField->getDoubleValue(), 1.0);
        QCOMPARE(m_pSpy->count(), 0);

        // Without small prefixes a value below 1 is shown so that it reads back as itself.
        m_pField->setModeClock(0, 10, 0.5, 3);
        QCOMPARE(m_pField->text(), QString(" 0.5 Hz"));
        QCOMPARE(m_pField->getDoubleValue(), 0.5);
    }

    // The text rounds past the limit; the value stays the limit, which the
    // owner's range check takes, and equals the text to the digits shown.
    void roundedValueStaysWithinTheLimit()
    {
        m_pField->setModeLinVal(0, 1.006, 0.5, 2, "", false);
        m_pField->setVal(5.0);
        QCOMPARE(m_pField->text(), QString(" 1.01"));
        // QCOMPARE accepts doubles that differ by about one part in 1e12, while a range check does
        // not, hence the plain ==.
        QVERIFY(m_pField->getDoubleValue() == 1.006);
    }

    void integerValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // Halves go up, towards positive infinity, as floor(x + 0.5) gives: 2.5 becomes 3, but
        // -2.5 becomes -2. This differs from the rounding of the text, where -3.25 becomes -3.3.
        QTest::newRow("2.5") << 2.5 << 3;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("-2.6") << -2.6 << -3;
        QTest::newRow("7.49") << 7.49 << 7;
    }
    void integerValues()
    {
        QFETCH(double, value);
        m_pField->setModeLinVal(-10, 10, value, 2, "", false);
        QTEST(m_pField->getIntValue(), "rounded");
        QCOMPARE(m_pField->getLongValue(), (long long)m_pField->getIntValue());
        // The properties are looked up by name at run time. A name that does not exist gives an
        // invalid QVariant, which reads as 0, and the compiler would not notice.
        QCOMPARE(m_pField->property("intValue").toInt(), m_pField->getIntValue());
        QCOMPARE(m_pField->property("doubleValue").toDouble(), value);
    }

    void limitsMoveTheValue()
    {
        m_pField->setModeLinVal(0, 100, 50, 1, "V", false);
        m_pSpy->clear();
        // The value follows the limit that was set last: a minimum of 60 lifts 50 to 60, then a
        // maximum of 55 pulls it to 55 although the minimum was 60. Raising the maximum to 80 does
        // not push it back to 60.
        m_pField->setMinVal(60);
        QCOMPARE(m_pField->getDoubleValue(), 60.0);
        m_pField->setMaxVal(55);
        QCOMPARE(m_pField->getDoubleValue(), 55.0);
        m_pField->setMaxVal(80);
        QCOMPARE(m_pField->getDoubleValue(), 55.0);
        QCOMPARE(emitted(), (QList<double>{ 60.0, 55.0 }));
        // Range and value arrive in one call, in the order minimum, maximum, value.
        m_pField->setVal(10, 20, 15);
        QCOMPARE(m_pField->getDoubleValue(), 15.0);
        QVERIFY(m_pField->toolTip().contains(" Max =  20 V"));
    }

    // The value set or typed is kept as asked while a range limits what is
    // shown, and the tool tip says so; a range that allows it gives it back
    // when it is set again.
    void askedValueSurvivesTheLimits()
    {
        m_pField->setModeClock(9e3, 110e9, 1e9, 3);
        m_pField->setToolTip("Carrier");
        m_pField->setVal(24e9);
        m_pField->setMaxVal(8e9);
        QCOMPARE(m_pField->getDoubleValue(), 8e9);
        QCOMPARE(m_pField->getAskedValue(), 24e9);
        QVERIFY(m_pField->isLimited());
        QVERIFY2(m_pField->toolTip().endsWith("\n Limited to the range; asked: 24 GHz"), qPrintable(m_pField->toolTip()));
        // 40 GHz leaves room for the 24 GHz asked, so the field no longer counts as limited, yet
        // it goes on showing 8 GHz. The wider range does not bring the asked value back by itself;
        // the owner has to set it again, as below.
        m_pField->setMinVal(1e9);
        m_pField->setMaxVal(40e9);
        QCOMPARE(m_pField->getDoubleValue(), 8e9);
        QVERIFY(!m_pField->isLimited());
        QVERIFY(!m_pField->toolTip().contains("Limited"));
        m_pField->setVal(m_pField->getAskedValue());
        QCOMPARE(m_pField->getDoubleValue(), 24e9);

        // Typed, also when it is the value shown, it is the one asked.
        m_pField->setMaxVal(8e9);
        QVERIFY(m_pField->isLimited());
        enter("8 GHz", Qt::Key_Return);
        QCOMPARE(m_pField->getAskedValue(), 8e9);
        QVERIFY(!m_pField->toolTip().contains("Limited"));
        // Moves the focus away so that enter() gets a new focus event and with it the whole text
        // selected.
        m_pOther->setFocus();
        enter("5 GHz", Qt::Key_Return);
        QCOMPARE(m_pField->getAskedValue(), 5e9);
    }

    // Every entry of the user is announced as asked, also one that leaves
    // the value shown as the range limits it; the value's own signal only
    // when the value changes. Setting the value or the range is no entry.
    void askedUpdatedOnEveryEntry_data()
    {
        QTest::addColumn<QString>("sTyped");
        // -1 for a typed entry, otherwise the index in the context menu: Clear All is 0, a
        // separator 1, Set to Min 2 and Set to Max 3.
        QTest::addColumn<int>("iMenuEntry");
        QTest::addColumn<double>("dAsked");
        QTest::addColumn<QList<double>>("lstValues");
        QTest::newRow("typed: the limit shown") << "8 GHz" << -1 << 8e9 << QList<double>();
        // A typed value beyond the range asks for the limit, 8 GHz, and not for 20 GHz. A value
        // set by the program is different: it stays asked as given, as the 24 GHz do in the test
        // itself.
        QTest::newRow("typed: beyond the limit") << "20 GHz" << -1 << 8e9 << QList<double>();
        QTest::newRow("typed: a value within") << "5 GHz" << -1 << 5e9 << QList<double>{ 5e9 };
        QTest::newRow("Set to Max on the limit") << QString() << 3 << 8e9 << QList<double>();
        QTest::newRow("Set to Min") << QString() << 2 << 9e3 << QList<double>{ 9e3 };
    }
    void askedUpdatedOnEveryEntry()
    {
        QFETCH(QString, sTyped);
        QFETCH(int, iMenuEntry);
        QFETCH(double, dAsked);
        QFETCH(QList<double>, lstValues);
        // Connected before the setup, so that the count of 0 below shows that setVal() and
        // setMaxVal() do not announce an asked value.
        QSignalSpy cAsked(m_pField, &QtNumericEdit::askedUpdated);
        m_pField->setModeClock(9e3, 110e9, 1e9, 3);
        m_pField->setVal(24e9);
        m_pField->setMaxVal(8e9);
        QVERIFY(m_pField->isLimited());
        QCOMPARE(cAsked.count(), 0);
        m_pSpy->clear();
        if (iMenuEntry < 0) {
            enter(sTyped, Qt::Key_Return);
        } else {
            // The caller owns the menu. trigger() runs the action at once, so the signals have
            // arrived when the block ends.
            std::unique_ptr<QMenu> pMenu(m_pField->createStandardContextMenu());
            pMenu->actions().at(iMenuEntry)->trigger();
        }
        QCOMPARE(cAsked.count(), 1);
        QCOMPARE(cAsked.at(0).at(0).toDouble(), dAsked);
        QCOMPARE(m_pField->getAskedValue(), dAsked);
        QVERIFY(!m_pField->isLimited());
        QCOMPARE(emitted(), lstValues);
        // Leaving the field after the entry enters nothing more.
        m_pOther->setFocus();
        QCOMPARE(cAsked.count(), 1);
    }

    // A limit with a prefix is taken as the very number the owner checks
    // against, however it is reached: "10 us" read as 10 * 1e-6 lies a
    // rounding below 1e-5, and the sensor refused it.
    void limitIsTakenExactly_data()
    {
        QTest::addColumn<int>("eMode");
        QTest::addColumn<QString>("sSuffix");
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::addColumn<bool>("bMin");
        QTest::addColumn<QString>("sAction");
        // Each field is tested at both limits and by four ways of reaching them, so the seven
        // fields give 7 * 2 * 4 = 56 rows.
        struct TField
        {
            const char *pszName;
            int eMode;
            const char *pszSuffix;
            double dMin;
            double dMax;
        };
        const TField aFields[] = {
            { "aperture 10 us to 1 s", ModeTime, "", 1e-5, 1.0 },
            { "trace time 10 us to 1 s", ModeTime, "", 1e-5, 1.0 },
            { "trigger delay -5 ms to 1 s", ModeTime, "", -5e-3, 1.0 },
            { "slot width 300 ns to 100 ms", ModeTime, "", 3e-7, 0.1 },
            { "frequency 50 MHz to 6 GHz", ModeClock, "", 50e6, 6e9 },
            { "frequency 10 MHz to 18 GHz", ModeClock, "", 10e6, 18e9 },
            { "level -67.3 dBm to 23 dBm", ModeLinVal, "dBm", -67.3, 23.0 },
        };
        for (const TField &cField : aFields) {
            for (const bool bMin : { true, false }) {
                for (const char *pszAction : { "typed", "typed beyond", "menu", "step" }) {
                    // The name is put together from field, limit and way, such as "aperture 10 us
                    // to 1 s: min typed", which tells a failing row apart from the others.
                    QTest::addRow("%s: %s %s", cField.pszName, bMin ? "min" : "max", pszAction)
                        << cField.eMode << QString(cField.pszSuffix) << cField.dMin << cField.dMax << bMin
                        << QString(pszAction);
                }
            }
        }
    }
    void limitIsTakenExactly()
    {
        QFETCH(int, eMode);
        QFETCH(QString, sSuffix);
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        QFETCH(bool, bMin);
        QFETCH(QString, sAction);
        const double dLimit = bMin ? dMin : dMax;
        // Starts in the middle of the range, so that reaching either limit is a real change.
        applyMode(*m_pField, eMode, dMin, dMax, (dMin + dMax) / 2, 3, sSuffix, false);
        if (sAction == "typed") {
            // Types the text the field itself would show for the limit, without the leading space,
            // so the number has to survive the way through text and prefix and back.
            enter(m_pField->fmtValue(dLimit).trimmed(), Qt::Key_Return);
        } else if (sAction == "typed beyond") {
            // Return applies the prefix shown to a bare number. Even with milli, 1e12 stands for
            // 1e9 and lies beyond the 1 s limit of the time fields, and without a prefix it is
            // above the largest limit here, 18e9.
            enter(bMin ? "-1e12" : "1e12", Qt::Key_Return);
        } else if (sAction == "menu") {
            std::unique_ptr<QMenu> pMenu(m_pField->createStandardContextMenu());
            pMenu->actions().at(bMin ? 2 : 3)->trigger();
        } else {
            // One step of the tenths of the limit's prefix away from the limit,
            // then the same step back onto it from the digit that makes it.
            m_pField->setVal(dLimit);
            // The focus has to come first, as it fills the text up to all its decimals. Without
            // that, a limit shown as a whole number has no point for the cursor to be placed by.
            m_pField->setFocus(Qt::TabFocusReason);
            // Behind the first decimal, so the step is a tenth of the prefix shown: for 10.000 us
            // it is 0.1 us.
            m_pField->setCursorPosition(m_pField->text().indexOf('.') + 2);
            m_pField->setStepFromCursor();
            const double dStep = m_pField->getStepping();
            QTest::keyClick(m_pField, bMin ? Qt::Key_Up : Qt::Key_Down);
            // If the step did not leave the limit, coming back to it would prove nothing.
            QVERIFY(m_pField->getDoubleValue() != dLimit);
            // The step may have changed the prefix and so moved the digits: 1 s less 0.1 s reads
            // as 900 ms, where the same step belongs to the 9. A key press takes its step from the
            // cursor, so the cursor has to find that digit again.
            QVERIFY(placeCursorForStep(dStep));
            QTest::keyClick(m_pField, bMin ? Qt::Key_Down : Qt::Key_Up);
        }
        const double dValue = m_pField->getDoubleValue();
        // 17 significant digits tell any two doubles apart, so the message shows a difference that
        // a shorter number would hide.
        QVERIFY2(dValue == dLimit, qPrintable(QString::number(dValue, 'g', 17) + " for " + m_pField->text()));
        QVERIFY(dValue >= dMin && dValue <= dMax);
        QVERIFY(!m_pField->isLimited());
    }

    // A limit that moves by a rounding (another sensor's, or one computed
    // anew) is the limit from then on: the value it leaves outside comes in,
    // and Set to Min or Max gives the new limit, not the old one.
    void limitMovedByARoundingIsTaken_data()
    {
        QTest::addColumn<bool>("bMin");
        QTest::addColumn<double>("dOld");
        QTest::addColumn<double>("dNew");
        QTest::addRow("min up onto 10 us") << true << 10 * 1e-6 << 1e-5;
        // The factor 1 + 1e-15 shifts the number by a few units in its last place: too little to
        // see in the text, enough to make it a different double.
        QTest::addRow("min down onto 10 us") << true << 1e-5 * (1 + 1e-15) << 1e-5;
        QTest::addRow("max down onto 100 us") << false << 0.1 * 1e-3 * (1 + 1e-15) << 1e-4;
        QTest::addRow("max up onto 100 us") << false << 0.1 * 1e-3 * (1 - 1e-15) << 1e-4;
    }
    void limitMovedByARoundingIsTaken()
    {
        QFETCH(bool, bMin);
        QFETCH(double, dOld);
        QFETCH(double, dNew);
        // Guards the table: if the two numbers came out as the same double, the row would test
        // nothing.
        QVERIFY(dOld != dNew);
        // The field starts exactly on the limit that is about to move, with the other limit well
        // away from it.
        applyMode(*m_pField, ModeTime, bMin ? dOld : 1e-6, bMin ? 1.0 : dOld, dOld, 3);
        QVERIFY(m_pField->getDoubleValue() == dOld);
        if (bMin)
            m_pField->setMinVal(dNew);
        else
            m_pField->setMaxVal(dNew);
        const double dHeld = m_pField->getDoubleValue();
        // Only the side is checked, because a limit that moves outward may leave the value where
        // it was. The menu entry afterwards has to give the new limit to the last bit.
        QVERIFY2(bMin ? dHeld >= dNew : dHeld <= dNew, qPrintable(QString::number(dHeld, 'g', 17)));
        std::unique_ptr<QMenu> pMenu(m_pField->createStandardContextMenu());
        pMenu->actions().at(bMin ? 2 : 3)->trigger();
        QVERIFY2(m_pField->getDoubleValue() == dNew, qPrintable(QString::number(m_pField->getDoubleValue(), 'g', 17)));
    }

    void steppedValueIsAsked()
    {
        m_pField->setModeLinVal(0, 100, 50, 1, "V", false);
        QSignalSpy cAsked(m_pField, &QtNumericEdit::askedUpdated);
        m_pField->setFocus(Qt::TabFocusReason);
        // How far one notch goes depends on the cursor, so the test asks only for a value below 50
        // and then compares the asked value with whatever was reached.
        sendWheel(m_pField, -120);
        const double dStepped = m_pField->getDoubleValue();
        QVERIFY(dStepped < 50.0);
        QCOMPARE(cAsked.count(), 1);
        QCOMPARE(cAsked.at(0).at(0).toDouble(), dStepped);
        QCOMPARE(m_pField->getAskedValue(), dStepped);
    }

    // The focus passing through a limited field, or Return on the text it
    // shows, takes nothing as asked: the asked value stays for a wider range.
    void focusPassKeepsTheAskedValue()
    {
        m_pField->setModeClock(9e3, 110e9, 1e9, 3);
        m_pField->setVal(24e9);
        m_pField->setMaxVal(8e9);
        // Taken before the focus arrives. The focus fills up the decimals, and leaving the field
        // has to bring back this shorter text.
        const QString sShown = m_pField->text();
        QSignalSpy cAsked(m_pField, &QtNumericEdit::askedUpdated);
        m_pSpy->clear();
        // A real Tab key rather than setFocus(): m_pOther was created first, so the field comes
        // next in the tab order.
        QTest::keyClick(m_pOther, Qt::Key_Tab);
        QVERIFY(m_pField->hasFocus());
        QTest::keyClick(m_pField, Qt::Key_Return);
        QTest::keyClick(m_pField, Qt::Key_Tab);
        QVERIFY(!m_pField->hasFocus());
        QCOMPARE(m_pField->text(), sShown);
        QCOMPARE(m_pField->getAskedValue(), 24e9);
        QVERIFY(m_pField->isLimited());
        QVERIFY(m_pField->toolTip().contains("Limited to the range"));
        QCOMPARE(cAsked.count(), 0);
        QCOMPARE(m_pSpy->count(), 0);
        m_pField->setMaxVal(40e9);
        m_pField->setVal(m_pField->getAskedValue());
        QCOMPARE(m_pField->getDoubleValue(), 24e9);
    }

    // A value or a range that the program sets while the user is typing
    // leaves the typed text as it is: the entry finished then is the one
    // taken, and an invalid one falls back to the program's value.
    void typingSurvivesTheProgramsValue_data()
    {
        // What the program does while the typed text stands: 0 sets a value, 1 sets a range and a
        // value together, 2 lowers the maximum.
        QTest::addColumn<int>("iChange");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<int>("iKey");
        QTest::addColumn<double>("dEntered");
        QTest::newRow("value set, Return") << 0 << "3 GHz" << int(Qt::Key_Return) << 3e9;
        QTest::newRow("value set, Tab") << 0 << "3 GHz" << int(Qt::Key_Tab) << 3e9;
        QTest::newRow("range set") << 1 << "3 GHz" << int(Qt::Key_Return) << 3e9;
        QTest::newRow("maximum lowered") << 2 << "3 GHz" << int(Qt::Key_Return) << 3e9;
        // The typed 7 GHz meets the maximum of 5 GHz when the entry is finished, and the limit
        // becomes both the value held and the value asked.
        QTest::newRow("maximum lowered below the entry") << 2 << "7 GHz" << int(Qt::Key_Return) << 5e9;
        // The bare 3 takes the giga prefix of the value held and becomes 3 GHz.
        QTest::newRow("bare number") << 0 << "3" << int(Qt::Key_Return) << 3e9;
        QTest::newRow("invalid entry") << 0 << "3 x" << int(Qt::Key_Return) << 2e9;
    }
    void typingSurvivesTheProgramsValue()
    {
        QFETCH(int, iChange);
        QFETCH(QString, sTyped);
        QFETCH(int, iKey);
        QFETCH(double, dEntered);
        m_pField->setModeClock(9e3, 110e9, 1e9, 3);
        QSignalSpy cAsked(m_pField, &QtNumericEdit::askedUpdated);
        m_pField->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_pField, sTyped);
        if (iChange == 0)
            m_pField->setVal(2e9);
        else if (iChange == 1)
            m_pField->setVal(1e6, 40e9, 2e9);
        else
            m_pField->setMaxVal(5e8);
        QCOMPARE(m_pField->text(), sTyped);
        // The maximum of 0.5 GHz was below the typed value and is raised before the entry is
        // finished. If the field had clamped the entry early, 3 GHz could not come out; the range
        // in force at Return is the one that counts.
        if (iChange == 2)
            m_pField->setMaxVal(5e9);
        QTest::keyClick(m_pField, Qt::Key(iKey));
        QCOMPARE(m_pField->getDoubleValue(), dEntered);
        QCOMPARE(m_pField->getAskedValue(), dEntered);
        // Only the row with the invalid entry expects 2e9, the program's own value. That entry is
        // refused, so nothing is announced as asked.
        QCOMPARE(cAsked.count(), dEntered == 2e9 ? 0 : 1);
    }

    // Typing undone after the program set a value shows that value, held.
    void undoneTypingShowsTheProgramsValue()
    {
        m_pField->setModeClock(9e3, 110e9, 1e9, 3);
        QSignalSpy cAsked(m_pField, &QtNumericEdit::askedUpdated);
        m_pField->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_pField, "3 GHz");
        m_pField->setVal(2e9);
        QTest::keyClick(m_pField, Qt::Key_Z, Qt::ControlModifier);
        // With the typing undone the text counts as unmodified, so the Return that follows is no
        // entry and askedUpdated stays silent.
        QVERIFY(!m_pField->isModified());
        QTest::keyClick(m_pField, Qt::Key_Return);
        // The field still has the focus, hence the decimals filled up to three.
        QCOMPARE(m_pField->text().trimmed(), QString("2.000 GHz"));
        QCOMPARE(m_pField->getDoubleValue(), 2e9);
        QCOMPARE(m_pField->getAskedValue(), 2e9);
        QCOMPARE(cAsked.count(), 0);
    }

    // The user's own commands replace the text typed before them.
    void commandsReplaceTheTypedText()
    {
        m_pField->setModeLinVal(0, 100, 50, 1, "V", false);
        m_pField->setStepping(1.0);
        m_pField->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_pField, "20");
        // Up steps from the value held, 50, to 51, and not from the typed 20 to 21. The field
        // rewrites its text, so the Return afterwards finds 51.0 V and no longer the 20.
        QTest::keyClick(m_pField, Qt::Key_Up);
        QCOMPARE(m_pField->getDoubleValue(), 51.0);
        QCOMPARE(m_pField->text().trimmed(), QString("51.0 V"));
        QTest::keyClick(m_pField, Qt::Key_Return);
        QCOMPARE(m_pField->getAskedValue(), 51.0);
        // Without the selection the typed 20 would be inserted into 51.0 V.
        m_pField->selectAll();
        QTest::keyClicks(m_pField, "20");
        std::unique_ptr<QMenu> pMenu(m_pField->createStandardContextMenu());
        pMenu->actions().at(3)->trigger();
        QCOMPARE(m_pField->text().trimmed(), QString("100.0 V"));
        QTest::keyClick(m_pField, Qt::Key_Return);
        QCOMPARE(m_pField->getAskedValue(), 100.0);
    }

    void formatSetters()
    {
        // One decimal in kilo makes 2.3 kHz of 2345.5 Hz, so the field holds 2300 Hz from here on.
        m_pField->setModeLinVal(0, 1e6, 2345.5, 1, "Hz", true);
        QCOMPARE(m_pField->text(), QString(" 2.3 kHz"));
        m_pSpy->clear();

        // Neither call alters the 2300 Hz held, since 2.3 kHz needs just one decimal, so no signal
        // is due.
        m_pField->setMaxPrecision(13);
        m_pField->setMaxPrecision(1);
        QCOMPARE(m_pSpy->count(), 0);
        m_pField->setMaxPrecision(3);
        QCOMPARE(m_pField->text(), QString(" 2.3 kHz")); // the value was rounded to 2300 before
        m_pField->setVal(2345.6);
        QCOMPARE(m_pField->text(), QString(" 2.346 kHz"));
        // Fewer decimals change the value and not just its text: 2.346 kHz becomes 2 kHz, and the
        // signal for 2000 follows.
        m_pField->setMaxPrecision(0);
        QCOMPARE(m_pField->text(), QString(" 2 kHz"));
        QCOMPARE(m_pField->getDoubleValue(), 2000.0);
        QCOMPARE(emitted(), (QList<double>{ 2346.0, 2000.0 }));

        m_pField->setSuffix("V");
        QCOMPARE(m_pField->text(), QString(" 2 kV"));
        QCOMPARE(m_pField->getSuffix(), QString("V"));
        m_pField->setScientific(true);
        QCOMPARE(m_pField->text(), QString(" 2.000000e+03 V"));
        m_pField->setScientific(false);
        m_pField->setEnableSIPrefixPrint(false);
        m_pField->setVal(2500.0);
        QCOMPARE(m_pField->text(), QString(" 2500 V"));
        // The third signal is the one for 2500. Changing the suffix, the scientific notation or
        // the prefixes alters the text only.
        QCOMPARE(m_pSpy->count(), 3);
    }

    // The digit to the left of the cursor sets the step. Behind the point it is still the ones
    // digit, and in front of the first digit the step is one place higher than that digit, 100 for
    // a text that starts with tens.
    void stepFollowsTheCursor_data()
    {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<double>("step");
        // " 12.345"
        QTest::newRow("after the 1") << 2 << 10.0;
        QTest::newRow("after the 2") << 3 << 1.0;
        QTest::newRow("before the 1") << 1 << 100.0;
        QTest::newRow("after the point") << 4 << 1.0;
        QTest::newRow("after the 3") << 5 << 0.1;
        QTest::newRow("at the end") << 7 << 0.001;
    }
    void stepFollowsTheCursor()
    {
        QFETCH(int, cursor);
        m_pField->setModeLinVal(0, 100, 12.345, 3, "", false);
        QCOMPARE(m_pField->text(), QString(" 12.345"));
        m_pField->setCursorPosition(cursor);
        m_pField->setStepFromCursor();
        QTEST(m_pField->getStepping(), "step");
    }

    void stepTakesThePrefix()
    {
        m_pField->setModeClock(0, 1e6, 1500, 3);
        QCOMPARE(m_pField->text(), QString(" 1.5 kHz"));
        // Behind the 5 of 1.5 kHz: a tenth of a kilohertz, so the step is 100 Hz.
        m_pField->setCursorPosition(4);
        m_pField->setStepFromCursor();
        QCOMPARE(m_pField->getStepping(), 100.0);
        QVERIFY(m_pField->toolTip().endsWith(" Step =  100 Hz"));
        // A text without a digit gives no place value, so the step before it stays.
        m_pField->setText("kHz");
        m_pField->setStepFromCursor();
        QCOMPARE(m_pField->getStepping(), 100.0);
    }

    void arrowKeysAndWheelStep()
    {
        m_pField->setModeLinVal(0, 100, 95, 0, "", false);
        m_pField->setFocus(Qt::TabFocusReason);
        m_pSpy->clear();
        m_pField->setCursorPosition(2); // after the 9: step 10
        // 95 + 10 would pass the maximum of 100. Such a step is not taken at all instead of
        // stopping at 100, so neither the key nor the wheel sends a signal.
        QTest::keyClick(m_pField, Qt::Key_Up);
        sendWheel(m_pField, 120);
        QCOMPARE(m_pField->getDoubleValue(), 95.0);
        QTest::keyClick(m_pField, Qt::Key_Down);
        QCOMPARE(m_pField->getDoubleValue(), 85.0);
        bool bAccepted = false;
        // An eighth of a notch still makes one full step of 10: the direction counts, not the size
        // of the turn.
        sendWheel(m_pField, -15, &bAccepted);
        QVERIFY(bAccepted);
        QCOMPARE(m_pField->getDoubleValue(), 75.0);
        QTest::keyClick(m_pField, Qt::Key_End);
        // End puts the cursor behind the ones digit, so the step falls from 10 to 1.
        QTest::keyClick(m_pField, Qt::Key_Up); // step 1
        QCOMPARE(m_pField->getDoubleValue(), 76.0);
        QTest::keyClick(m_pField, Qt::Key_Home);
        QCOMPARE(m_pField->cursorPosition(), 1);
        QCOMPARE(emitted(), (QList<double>{ 85.0, 75.0, 76.0 }));
        // A turn of zero has no direction, so the field leaves the event unaccepted. bAccepted is
        // true from the call before, which makes the change visible.
        sendWheel(m_pField, 0, &bAccepted);
        QVERIFY(!bAccepted);
    }

    void readOnlyFieldDoesNotStep()
    {
        m_pField->setModeLinVal(0, 100, 50, 0, "", false);
        m_pField->setReadOnly(true);
        m_pField->setFocus(Qt::TabFocusReason);
        m_pField->setCursorPosition(2);
        QTest::keyClick(m_pField, Qt::Key_Up);
        sendWheel(m_pField, 120);
        QCOMPARE(m_pField->getDoubleValue(), 50.0);

        // Sent straight to the field, as a right click would send it. The check then looks for a
        // menu left among the field's children.
        QContextMenuEvent cEvent(QContextMenuEvent::Mouse, QPoint(5, 5), m_pField->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_pField, &cEvent);
        QVERIFY(m_pField->findChildren<QMenu *>().isEmpty());
    }

    void entries_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("result");
        const int iReturn = Qt::Key_Return;
        const int iTab = Qt::Key_Tab;
        // How a bare number is read depends on the key: with 2.5 kHz shown, Return takes 3 as 3
        // kHz, while Tab takes it as plain 3 Hz.
        QTest::newRow("Return takes the prefix shown") << int(ModeClock) << 2500.0 << "" << "3" << iReturn << 3000.0;
        QTest::newRow("Enter too") << int(ModeClock) << 2500.0 << "" << "3" << int(Qt::Key_Enter) << 3000.0;
        QTest::newRow("Tab does not") << int(ModeClock) << 2500.0 << "" << "3" << iTab << 3.0;
        QTest::newRow("decimal comma") << int(ModeClock) << 2500.0 << "" << "1,5" << iReturn << 1500.0;
        QTest::newRow("typed prefix") << int(ModeClock) << 2500.0 << "" << "2 M" << iReturn << 2e6;
        QTest::newRow("typed unit") << int(ModeClock) << 2500.0 << "" << "40 hz" << iReturn << 40.0;
        // -0.25 V is shown as -250 mV, so Return reads -100 as -100 mV, which is -0.1 V.
        QTest::newRow("negative in milli") << int(ModeLinVal) << -0.25 << "V" << "-100" << iReturn << -0.1;
        QTest::newRow("percent has no prefix") << int(ModePercent) << 0.5 << "" << "0.7" << iReturn << 0.7;
        QTest::newRow("metre is not rescaled") << int(ModeLinVal) << 2500.0 << "m" << "3" << iReturn << 3.0;
        QTest::newRow("clamped to the maximum") << int(ModeClock) << 2500.0 << "" << "5 G" << iReturn << 1e9;
        // An integer field has no use for milli, so 5m means 5 million, which the maximum then
        // limits to 255.
        QTest::newRow("integer reads m as mega") << int(ModeInteger) << 128.0 << "" << "5m" << iTab << 255.0;
    }
    void entries()
    {
        QFETCH(int, mode);
        QFETCH(double, value);
        QFETCH(QString, suffix);
        QFETCH(QString, entry);
        QFETCH(int, key);
        QFETCH(double, result);
        // Integer fields get the range 0 to 255 and the other modes -1e9 to 1e9, which is the
        // limit that the 5 G row runs into.
        applyMode(*m_pField, mode, mode == ModeInteger ? 0 : -1e9, mode == ModeInteger ? 255 : 1e9, value, 3, suffix);
        m_pSpy->clear();
        enter(entry, Qt::Key(key));
        QCOMPARE(m_pField->getDoubleValue(), result);
        QCOMPARE(emitted(), QList<double>{ result });
        // Leaving the field after Return finishes the entry again, without a second signal.
        m_pOther->setFocus();
        QCOMPARE(m_pSpy->count(), 1);
        // Out of focus the field shows the short form again, the same text that fmtValue() gives
        // for the value.
        QCOMPARE(m_pField->text(), m_pField->fmtValue(result));
    }

    void rejectedEntriesRestoreTheValue_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("key");
        QTest::newRow("not a number") << "12 abc" << int(Qt::Key_Return);
        QTest::newRow("prefix without number") << "k" << int(Qt::Key_Tab);
        // Words that number parsers commonly accept. An infinity set by the program is clamped to
        // the maximum, but a typed one is refused.
        QTest::newRow("not a number word") << "NAN" << int(Qt::Key_Return);
        QTest::newRow("infinity") << "INF" << int(Qt::Key_Tab);
    }
    void rejectedEntriesRestoreTheValue()
    {
        QFETCH(QString, entry);
        QFETCH(int, key);
        m_pField->setModeClock(0, 1e9, 2500, 3);
        Tracer cTracer;
        cTracer.SetTrcFlags(31);
        // The entries read here are dropped, because the check below looks at the first entry of
        // the next reading.
        cTracer.GetTraceData();
        m_pSpy->clear();
        enter(entry, Qt::Key(key));
        // Done before the checks, since a failing one leaves the function at once and would skip
        // it.
        cTracer.SetTrcFlags(15);
        QCOMPARE(m_pField->getDoubleValue(), 2500.0);
        QCOMPARE(m_pSpy->count(), 0);
        // The text written when the field took the focus comes back.
        QCOMPARE(m_pField->text(), QString(" 2.500 kHz"));
        const QList<Tracer::TraceEntry> lstLog = cTracer.GetTraceData();
        QVERIFY(!lstLog.isEmpty());
        QVERIFY2(lstLog.first().sText.endsWith("  Invalid input. Restoring previous value."),
                 qPrintable(lstLog.first().sText));
    }

    void acceptedEntryIsLogged()
    {
        m_pField->setModeClock(0, 1e9, 2500, 3);
        Tracer cTracer;
        cTracer.SetTrcFlags(31);
        cTracer.GetTraceData();
        // The typed prefix makes this 4000 Hz whatever prefix is shown. The log line names the
        // field by the object name that init() gave it, and quotes both values in the form with
        // filled decimals.
        enter("4k", Qt::Key_Return);
        cTracer.SetTrcFlags(15);
        const QList<Tracer::TraceEntry> lstLog = cTracer.GetTraceData();
        QVERIFY(!lstLog.isEmpty());
        QVERIFY2(lstLog.first().sText.endsWith(
                     "QtNumericEdit('freq')::editingFinished(): update  2.500 kHz to  4.000 kHz"),
                 qPrintable(lstLog.first().sText));
    }

    void clearAllThenTabRestores()
    {
        m_pField->setModeClock(0, 1e9, 2500, 3);
        m_pField->setFocus(Qt::TabFocusReason);
        std::unique_ptr<QMenu> pMenu(m_pField->createStandardContextMenu());
        // The actions belong to the menu, so pMenu has to live until the last of them has been
        // triggered.
        const QList<QAction *> lstActions = pMenu->actions();
        QCOMPARE(lstActions.size(), 5);
        QCOMPARE(lstActions[0]->text(), QString("Clear All"));
        QVERIFY(lstActions[1]->isSeparator() && lstActions[4]->isSeparator());
        QCOMPARE(lstActions[2]->text(), QString("Set to Min"));
        QCOMPARE(lstActions[3]->text(), QString("Set to Max"));

        m_pSpy->clear();
        // Clears the text but not the value. Tab then finishes an empty entry, which brings the
        // old value back without a signal.
        lstActions[0]->trigger();
        QVERIFY(m_pField->text().isEmpty());
        QTest::keyClick(m_pField, Qt::Key_Tab);
        QCOMPARE(m_pField->text(), QString(" 2.500 kHz"));
        QCOMPARE(m_pField->getDoubleValue(), 2500.0);
        QCOMPARE(m_pSpy->count(), 0);

        // The field has lost the focus to the Tab by now; the menu's actions work on it all the
        // same.
        lstActions[3]->trigger();
        QCOMPARE(m_pField->getDoubleValue(), 1e9);
        lstActions[2]->trigger();
        QCOMPARE(m_pField->getDoubleValue(), 0.0);
        QCOMPARE(emitted(), (QList<double>{ 1e9, 0.0 }));
    }

    void focusFillsAndSelects()
    {
        m_pField->setModeClock(0, 1e6, 12.5, 3);
        QCOMPARE(m_pField->text(), QString(" 12.5 Hz"));
        m_pSpy->clear();
        QTest::keyClick(m_pOther, Qt::Key_Tab);
        QVERIFY(m_pField->hasFocus());
        // The focus fills up the decimals, which gives the cursor a digit for each place it can
        // step.
        QCOMPARE(m_pField->text(), QString(" 12.500 Hz"));
        QCOMPARE(m_pField->selectedText(), m_pField->text());
        QCOMPARE(m_pSpy->count(), 0);

        const QPoint cInside(m_pField->width() / 2, m_pField->height() / 2);
        // The first click after Tab keeps the whole text selected. The second one drops the
        // selection so that the cursor can be placed, and a double click selects everything again,
        // not just the word under the mouse.
        QTest::mouseClick(m_pField, Qt::LeftButton, Qt::NoModifier, cInside);
        QCOMPARE(m_pField->selectedText(), m_pField->text());
        QTest::mouseClick(m_pField, Qt::LeftButton, Qt::NoModifier, cInside);
        QVERIFY(m_pField->selectedText().isEmpty());
        QTest::mouseDClick(m_pField, Qt::LeftButton, Qt::NoModifier, cInside);
        QCOMPARE(m_pField->selectedText(), m_pField->text());

        m_pOther->setFocus();
        QCOMPARE(m_pField->text(), QString(" 12.5 Hz"));
        QCOMPARE(m_pSpy->count(), 0);
    }

    void focusByMouseSelectsAll()
    {
        m_pField->setModeClock(0, 1e6, 12.5, 3);
        // One click both gives the focus and selects everything. The selection covers the filled
        // text, so it has to be made after the decimals are filled in.
        QTest::mouseClick(m_pField, Qt::LeftButton, Qt::NoModifier, QPoint(5, m_pField->height() / 2));
        QVERIFY(m_pField->hasFocus());
        QCOMPARE(m_pField->selectedText(), QString(" 12.500 Hz"));
    }
};

// Creates the QApplication that widgets, focus and sent events need before it runs the tests.
QTEST_MAIN(TestNumericEdit)
#include "tst_numericedit.moc"
