// The simulated sensors of README.md as a user meets them: each shell block of
// its section "Simulated sensors" that starts the program runs as it stands,
// after the section's other blocks, with bash in a folder whose build/ and
// build-release/ are this build and with this build installed on PATH as
// "lumetra"; the steps that the text gives for the mouse are done by the user
// probe, and the sensor that the text names must join the sensor selection.
// The program then ends on SIGTERM with status 0. Every recipe starts both the
// installed program and that of a build folder.
#include "CProgramRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One "### " part of the section: its shell blocks, the sensor it names and
// the steps of its text.
struct CRecipe
{
    QString sTitle;
    QStringList lstSetup;  // blocks that do not start the program
    QStringList lstStarts; // blocks that do
    QString sSensor;
    QStringList lstSteps;
};

QString section(const QString& sText, const QString& sHeading)
{
    const int iStart = sText.indexOf("\n## " + sHeading + '\n');
    if (iStart < 0)
        return QString();
    const int iEnd = sText.indexOf("\n## ", iStart + 1);
    return sText.mid(iStart, iEnd < 0 ? -1 : iEnd - iStart);
}

// What a block starts: "installed" for the command "lumetra", else the build
// folder of the program that it names; empty for a block that starts none.
QString startedProgram(const QString& sBlock)
{
    if (sBlock.contains(QRegularExpression("(^|\\s)lumetra(\\s|$)", QRegularExpression::MultilineOption)))
        return QStringLiteral("installed");
    if (sBlock.contains(QLatin1String("build-release/bin/Lumetra")))
        return QStringLiteral("build-release");
    if (sBlock.contains(QLatin1String("bin/Lumetra")))
        return QStringLiteral("build");
    return QString();
}

QList<CRecipe> recipes(const QString& sSection)
{
    QList<CRecipe> lstRecipes;
    const QRegularExpression cBlock("```sh\\n(.*?)```", QRegularExpression::DotMatchesEverythingOption);
    // "Then choose **Sensor > VISA Connections**, press **Add** and enter `text`"
    const QRegularExpression cSteps("\\*\\*([^*>]+) > ([^*]+)\\*\\*, press \\*\\*([^*]+)\\*\\* and enter\\s+`([^`]+)`");
    const QRegularExpression cSensor("joins the selection as\\s+\"([^\"]+)\"");
    for (const QString& sPart : sSection.split("\n### ").mid(1)) {
        CRecipe cRecipe;
        cRecipe.sTitle = sPart.section('\n', 0, 0);
        for (auto cMatch = cBlock.globalMatch(sPart); cMatch.hasNext();) {
            const QString sBlock = cMatch.next().captured(1);
            (startedProgram(sBlock).isEmpty() ? cRecipe.lstSetup : cRecipe.lstStarts) << sBlock;
        }
        cRecipe.sSensor = cSensor.match(sPart).captured(1);
        const QRegularExpressionMatch cStepMatch = cSteps.match(sPart);
        if (cStepMatch.hasMatch())
            cRecipe.lstSteps = QStringList{"menu " + cStepMatch.captured(1) + '/' + cStepMatch.captured(2),
                                           "click " + cStepMatch.captured(3), "enter " + cStepMatch.captured(4)};
        lstRecipes << cRecipe;
    }
    return lstRecipes;
}

} // namespace

class TestReadme : public QObject
{
    Q_OBJECT

    // This build as the package installs it.
    QTemporaryDir m_cDestDir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_cDestDir.isValid());
        QByteArray cOutput;
        QVERIFY2(installBuild(LUMETRA_CMAKE, qEnvironmentVariable("LUMETRA_TEST_BUILD_DIR"), m_cDestDir.path(),
                              cOutput),
                 cOutput.constData());
    }

    void simulatedSensorsAsWritten_data()
    {
        QTest::addColumn<QString>("sScript");
        QTest::addColumn<QString>("sSensor");
        QTest::addColumn<QStringList>("lstSteps");
        QFile cReadme(qEnvironmentVariable("LUMETRA_README"));
        QVERIFY2(cReadme.open(QIODevice::ReadOnly), qPrintable(cReadme.fileName()));
        const QList<CRecipe> lstRecipes = recipes(section(QString::fromUtf8(cReadme.readAll()), "Simulated sensors"));
        for (const CRecipe& cRecipe : lstRecipes) {
            QVERIFY2(!cRecipe.sSensor.isEmpty(), qPrintable(cRecipe.sTitle + ": names no sensor"));
            QStringList lstPrograms;
            for (const QString& sStart : cRecipe.lstStarts) {
                const QString sProgram = startedProgram(sStart);
                lstPrograms << sProgram;
                QTest::addRow("%s, %s", qPrintable(cRecipe.sTitle), qPrintable(sProgram))
                    << cRecipe.lstSetup.join(QString()) + sStart << cRecipe.sSensor << cRecipe.lstSteps;
            }
            QVERIFY2(lstPrograms.contains("installed") && lstPrograms.filter("build").size() > 0,
                     qPrintable(cRecipe.sTitle + ": starts " + lstPrograms.join(", ")));
        }
        // The legacy bus, the VISA sensor and the frequency-selective sensor.
        QVERIFY2(lstRecipes.size() >= 3, "the section has fewer recipes than before");
    }

    void simulatedSensorsAsWritten()
    {
        QFETCH(QString, sScript);
        QFETCH(QString, sSensor);
        QFETCH(QStringList, lstSteps);
        CHome cHome;
        QTemporaryDir cRuntime;
        QTemporaryDir cSource;
        const QString sBuild = qEnvironmentVariable("LUMETRA_TEST_BUILD_DIR");
        for (const char* pszFolder : {"build", "build-release"})
            QVERIFY(QFile::link(sBuild, cSource.filePath(pszFolder)));

        QProcessEnvironment cEnv = cHome.env(newRuntime(cRuntime));
        // The reader's own environment chooses no peer.
        for (const char* pszVariable : {"LUMETRA_VISA_LIBRARY", "LUMETRA_SIMVISA_CONFIG", "LUMETRA_ZRM_SIMBUS"})
            cEnv.remove(pszVariable);
        cEnv.insert("LD_PRELOAD", qEnvironmentVariable("LUMETRA_START_PROBE") + ':'
                                      + qEnvironmentVariable("LUMETRA_USER_PROBE"));
        cEnv.insert("TST_USER_STEPS", lstSteps.join('\n'));
        cEnv.insert("PATH", m_cDestDir.path() + "/usr/bin:" + cEnv.value("PATH"));
        QProcess cShell;
        cShell.setProcessEnvironment(cEnv);
        cShell.setWorkingDirectory(cSource.path());
        cShell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cShell.start("bash", {"-e", "-c", sScript});
        QVERIFY(cShell.waitForStarted(-1));

        const QByteArray cListed = "listed " + sSensor.toLocal8Bit() + '\n';
        QByteArray cOutput;
        const bool bListed = waitForOutput(cShell, cOutput, cListed);
        // The shell waits for the program, which the start probe names.
        const QRegularExpressionMatch cStarted = QRegularExpression("^started (\\d+)$", QRegularExpression::MultilineOption)
                                                     .match(QString::fromLocal8Bit(cOutput));
        const bool bEnded = cStarted.hasMatch() && endBySignal(cShell, cStarted.captured(1).toLongLong(), SIGTERM);
        if (!cStarted.hasMatch()) {
            cShell.kill();
            cShell.waitForFinished(-1);
        }
        cOutput += cShell.readAllStandardOutput();
        QVERIFY2(bListed, cOutput.constData());
        for (const QString& sStep : lstSteps)
            QVERIFY2(cOutput.contains(("done " + sStep + '\n').toLocal8Bit()), cOutput.constData());
        QVERIFY(bEnded);
        QCOMPARE(cShell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cShell.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReadme)
#include "tst_readme.moc"
